#pragma once
// A simulated board's kind written as words, as a page's address (?sim&board=device=24) or
// `tonquill upload --sim --sim-board device=24,version=1.05` carries it: the board options of
// `tonquill sim` without their dashes, joined by commas, those with a value as NAME=VALUE:
// code=X (decimal or 0x-hexadecimal), device=N, model=N, version=V (four characters like 1.05),
// erase-ms=MS, restart-ms=MS, firmware-address=ADDRESS, the flags short-packets and baud-swap;
// and the speed of its MIDI link: link=usb (a USB board's, whose messages take their latency
// alone) or link=cable (a MIDI cable's 31250 baud).

#include "sim/board.h"
#include "sim/link_speed.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

struct BoardKind {
    BoardConfig config{};
    LinkSpeed midiSpeed{};
};

struct BoardWordsReading {
    std::optional<BoardKind> kind;
    // When kind is empty: the wrong word and why, "device=200: 200 is out of range 0 to 127".
    std::string error;
};

// The words applied to the kind the face starts from; the empty text leaves it as it is.
BoardWordsReading readBoardWords(std::string_view words, BoardKind kind);

// The values that `tonquill sim`'s options take as well; each empty when the text holds one,
// else why not ("0x50 cannot travel on the wire (use 0x00..0x3F or 0x80..0xBF)").
std::string readBoardCode(std::string_view text, std::uint8_t& code);
std::string readVersion(std::string_view text, std::uint32_t& version);
std::string readWordAddress(std::string_view text, std::uint32_t& address);

} // namespace sim
