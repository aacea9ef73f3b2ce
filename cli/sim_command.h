#pragma once
// `tonquill sim [--midi NAME | --serial] [board options] [fault options]`: a simulated board as a
// process of its own, on virtual MIDI ports or a pseudo-terminal, until interrupted. It logs
// every exchange in one line and writes the memory image on exit.

#include "sim/board.h"
#include "subcommand.h"

#include <string>
#include <vector>

namespace tonquill {

class SimCommand final : public Subcommand {
public:
    explicit SimCommand(CLI::App& parent);
    int run() override;

private:
    // False, with the reason, when an option's value makes no sense.
    bool buildPlan(sim::BoardConfig& config, sim::FaultPlan& faults, std::string& error) const;
    bool saveMemory(const sim::MemoryImage& image) const;

    std::string midiName;
    bool serial = false;
    std::string codeText;
    unsigned device = 5;
    unsigned model = 7;
    std::string version = "1.05";
    bool shortPackets = false;
    bool baudSwap = false;
    unsigned eraseMillis = 20;
    unsigned restartMillis = 3000;
    std::string firmwareAddress;
    std::string memoryImage;
    std::string memoryFormat = "raw";
    // Fault options.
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
};

} // namespace tonquill
