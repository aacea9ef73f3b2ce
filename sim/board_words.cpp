/*
 * Turns comma-joined option words into a BoardKind, stopping at the first word that does not fit.
 * A word is split at its first equals sign, matched against the two flags or the valueWords table,
 * and its value is handed to a reader that sets one setting. Readers return the reason for a
 * refusal, an empty string meaning success, and readBoardWords puts the wrong word in front of
 * that reason.
 */
#include "sim/board_words.h"

#include "sim/comma_words.h"

#include <charconv>

namespace sim {

namespace {

// Decimal, or hexadecimal after 0x; a sign makes a number out of range rather than none.
std::string readNumber(std::string_view text, std::uint32_t high, std::uint32_t& value) {
    const std::string shown(text);
    std::string_view digits = text;
    int base = 10;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    long long parsed = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, parsed, base);
    // The whole text must be used up: 12x stops early and is refused here, as is a bare 0x. A
    // number too big for long long still stops at the end, so it goes on to the range check below.
    if (digits.empty() || stop != end || error == std::errc::invalid_argument) {
        return shown + " is not a number";
    }
    // parsed is wider than high, so 4294967296 against a limit of UINT32_MAX is caught here
    // instead of wrapping to 0 in the cast.
    if (error == std::errc::result_out_of_range || parsed < 0 || parsed > high) {
        return shown + " is out of range 0 to " + std::to_string(high);
    }
    value = static_cast<std::uint32_t>(parsed);
    return {};
}

// high must not exceed 255, or the cast would cut the number short; the table below passes 127.
std::string readByte(std::string_view text, std::uint32_t high, std::uint8_t& value) {
    std::uint32_t number = 0;
    std::string why = readNumber(text, high, number);
    if (why.empty()) {
        value = static_cast<std::uint8_t>(number);
    }
    return why;
}

std::string readLinkSpeed(std::string_view text, LinkSpeed& speed) {
    if (text == "usb") {
        speed = LinkSpeed::usb();
    } else if (text == "cable") {
        speed = LinkSpeed::midiCable();
    } else {
        return std::string(text) + " is neither usb nor cable";
    }
    return {};
}

// The words with a value, and what each sets.
using ValueReader = std::string (*)(std::string_view value, BoardKind& kind);
struct ValueWord {
    std::string_view name;
    ValueReader read;
};
const ValueWord valueWords[] = {
    {"code", [](std::string_view v, BoardKind& k) { return readBoardCode(v, k.config.code); }},
    {"device", [](std::string_view v, BoardKind& k) { return readByte(v, 127, k.config.device); }},
    {"model", [](std::string_view v, BoardKind& k) { return readByte(v, 127, k.config.model); }},
    {"version", [](std::string_view v, BoardKind& k) { return readVersion(v, k.config.version); }},
    {"erase-ms",
     [](std::string_view v, BoardKind& k) {
         return readNumber(v, UINT32_MAX, k.config.eraseMillisPerSector);
     }},
    {"restart-ms", [](std::string_view v,
                      BoardKind& k) { return readNumber(v, UINT32_MAX, k.config.restartMillis); }},
    {"firmware-address",
     [](std::string_view v, BoardKind& k) {
         // firmwareAddress is optional, so the number is read into a local first. The setting is
         // touched only by a readable address; otherwise an unset one keeps meaning the default
         // that depends on the device.
         std::uint32_t address = 0;
         std::string why = readWordAddress(v, address);
         if (why.empty()) {
             k.config.firmwareAddress = address;
         }
         return why;
     }},
    {"link", [](std::string_view v, BoardKind& k) { return readLinkSpeed(v, k.midiSpeed); }},
};

// Why the word does not fit, or nothing once it is applied.
std::string applyWord(std::string_view word, BoardKind& kind) {
    const auto equals = word.find('=');
    const bool valued = equals != std::string_view::npos;
    // Without an equals sign the name is the whole word, since substr takes npos as "to the end".
    const std::string name(word.substr(0, equals));
    if (name == "short-packets" || name == "baud-swap") {
        if (valued) {
            return name + " takes no value";
        }
        (name == "short-packets" ? kind.config.shortPacketForm : kind.config.answersBaudSwap) =
            true;
        return {};
    }
    for (const ValueWord& known : valueWords) {
        if (known.name == name) {
            // device and device= get the same message, because a missing value is treated as an
            // empty one. Only the first equals sign splits, so a later one stays part of the
            // value.
            const std::string_view value = valued ? word.substr(equals + 1) : "";
            return value.empty() ? name + " needs a value, as " + name + "=VALUE"
                                 : known.read(value, kind);
        }
    }
    return "no board option has this name";
}

} // namespace

// kind is the function's own copy. Words change it in order, so device=5,device=24 ends with 24,
// and a wrong word discards what the words before it had set.
BoardWordsReading readBoardWords(std::string_view words, BoardKind kind) {
    for (const std::string_view word : commaWords(words)) {
        if (const std::string why = applyWord(word, kind); !why.empty()) {
            return {std::nullopt, std::string(word) + ": " + why};
        }
    }
    return {kind, {}};
}

std::string readBoardCode(std::string_view text, std::uint8_t& code) {
    std::uint32_t value = 0;
    // 0x87 passes, while 0x50 falls in the refused range from 0x40 to 0x7F. The reason from
    // readNumber is dropped, so text that is no number gets the same message as a code out of
    // range.
    if (!readNumber(text, 0xFF, value).empty() || (value >= 0x40 && value < 0x80) ||
        value >= 0xC0) {
        return std::string(text) + " cannot travel on the wire (use 0x00..0x3F or 0x80..0xBF)";
    }
    code = static_cast<std::uint8_t>(value);
    return {};
}

std::string readVersion(std::string_view text, std::uint32_t& version) {
    const std::string shown(text);
    return versionFromText(shown, version) ? std::string()
                                           : "\"" + shown + "\" is not four characters like 1.05";
}

std::string readWordAddress(std::string_view text, std::uint32_t& address) {
    return readNumber(text, UINT32_MAX, address);
}

} // namespace sim
