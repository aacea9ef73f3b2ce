#pragma once
// `tonquill ports`: the MIDI outputs and inputs and the serial ports as the loader window lists
// them, with the pair its automatic choice picks marked, and who answers there; as text or as
// one JSON object.

#include "cli/subcommand.h"

namespace tonquill {

class PortsCommand final : public Subcommand {
public:
    explicit PortsCommand(CLI::App& parent);
    int run() override;

private:
    bool json = false;
};

} // namespace tonquill
