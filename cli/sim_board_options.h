#pragma once
// The options that describe a simulated board and its faults (--code, --device, --nack-packet,
// ...): `tonquill sim` runs such a board as a process, and any command that talks to a board in
// process can offer the same options.

#include "sim/board.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tonquill {

class SimBoardOptions {
public:
    // Adds the board options to the command and the fault options in a group "Faults".
    void addTo(CLI::App& command);
    // False, with the reason, when an option's value makes no sense.
    bool build(sim::BoardConfig& config, sim::FaultPlan& faults, std::string& error) const;

private:
    std::string codeText;
    unsigned device = 5;
    unsigned model = 7;
    std::string version = "1.05";
    bool shortPackets = false;
    bool baudSwap = false;
    unsigned eraseMillis = 20;
    unsigned restartMillis = 3000;
    std::string firmwareAddress;
    std::vector<std::string> nackPackets;
    bool nackEvery = false;
    std::vector<unsigned> abortPackets;
    bool abortErase = false;
    std::vector<std::string> statusPackets;
    std::vector<unsigned> silentPackets;
    bool foreignAnswers = false;
    bool strayRealTime = false;
    unsigned slowEraseMillis = 0;
    bool noIdentity = false;
    std::optional<unsigned> identityReplies;
};

} // namespace tonquill
