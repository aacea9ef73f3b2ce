#pragma once
// One upload of the soak, drawn at random: the link, the board and what it does wrong, the file
// and where it goes, the packet size, and whether the user presses Escape on the way.

#include "boardload/link.h"
#include "sim/board.h"
#include "sim/fault_plan.h"
#include "sim/link_speed.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace soak {

using Bytes = std::vector<std::uint8_t>;

enum class FileKind { Plain, Preset, Bank };

struct BankSelection {
    std::uint8_t bank = 0;
    std::uint8_t program = 0;
};

struct SoakFile {
    FileKind kind = FileKind::Plain;
    std::string name;
    Bytes bytes;
    // Typed into the window after the drop; presets and banks keep the window's proposal.
    std::optional<std::uint32_t> typedDestination;
    // Where the window puts the file: the typed address or the proposal.
    std::uint32_t destination = 0;
    // What a bank file selects on every channel once it is in.
    std::optional<BankSelection> selection;
};

struct Scenario {
    std::uint64_t seed = 0;
    boardload::LinkKind link = boardload::LinkKind::Midi;
    sim::BoardConfig board{};
    sim::FaultPlan faults{};
    sim::LinkSpeed midiSpeed{};
    bool serialAtLineRate = false;
    // The board table gives this board no row: the user may choose the memory type.
    bool unnamedBoard = false;
    // The packet size the board table's row sets for this board (0: none). A row that sets the
    // short packet form is a board with board.shortPacketForm.
    std::uint32_t tablePacketSize = 0;
    // The user chooses RAM for such a flash board, and answers the question whether to switch
    // to flash with No (keepRam) or Yes.
    bool chooseRam = false;
    bool keepRam = false;
    // Set as the About dialog sets it, once the window is open.
    std::uint32_t dataPacketSize = 128;
    SoakFile file;
    // Escape (confirmed) as the n-th message PollAbort takes, counting from 1.
    std::optional<unsigned> escapeAtPoll;

    std::string describe() const;
};

// The same seed gives the same scenario.
Scenario randomScenario(std::uint64_t seed, boardload::LinkKind link);

} // namespace soak
