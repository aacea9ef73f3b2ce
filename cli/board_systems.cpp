#include "cli/board_systems.h"

#include "boardload/text_format.h"
#include "cli/board_exit.h"
#include "cli/counted.h"
#include "cli/no_devices.h"
#include "platform/machine_serial.h"
#include "platform/midi_rtmidi.h"
#include "sim/in_process_board.h"

#include <algorithm>
#include <optional>

namespace tonquill {

namespace {

std::vector<std::string> outputNames(boardload::MidiSystem& midi) {
    std::vector<std::string> names(midi.outputCount());
    for (unsigned i = 0; i < names.size(); ++i) {
        names[i] = midi.outputName(i);
    }
    return names;
}

std::vector<std::string> inputNames(boardload::MidiSystem& midi) {
    std::vector<std::string> names(midi.inputCount());
    for (unsigned i = 0; i < names.size(); ++i) {
        names[i] = midi.inputName(i);
    }
    return names;
}

// The machine's own MIDI devices and serial ports, and the device LINK names among them.
class MachineSystems final : public BoardSystems {
public:
    boardload::LinkSystems& link() override {
        if (!systems) {
            // A serial link has no need of the MIDI system, nor of what its libraries print
            // when there is none to reach.
            boardload::MidiSystem& reached =
                named && named->serialPort ? static_cast<boardload::MidiSystem&>(noMidi) : midi();
            systems.emplace(boardload::LinkSystems{reached, serialPorts, clock});
        }
        return *systems;
    }
    std::optional<NamedDevice> namedDevice() const override { return named; }

    void nameMidiPair(unsigned output, unsigned input) {
        named = NamedDevice{.serialPort = std::nullopt, .midiOutput = output, .midiInput = input};
    }
    // The device, as COM1.
    void nameSerial(const std::string& path) {
        serialPorts.registerPort(1, path);
        named = NamedDevice{.serialPort = 1};
    }

    MachineDevices machineDevices() override {
        return {outputNames(midi()), inputNames(midi()), serialPorts.ports()};
    }
    boardload::MidiSystem* machineMidiSystem() override { return &midi(); }

    // Made on first use.
    platform::RtMidiSystem& midi() {
        if (!machineMidi) {
            machineMidi.emplace();
        }
        return *machineMidi;
    }

private:
    std::optional<platform::RtMidiSystem> machineMidi;
    platform::MachineSerialSystem serialPorts;
    boardload::SteadyClock clock;
    NoMidiSystem noMidi;
    std::optional<NamedDevice> named;
    std::optional<boardload::LinkSystems> systems;
};

// The simulated board on its MIDI device, in this process, in real time and at its link's speed
// (a MIDI cable's unless chosen otherwise), so that an upload takes the time it would take.
class SimulatedBoardSystems final : public BoardSystems {
public:
    explicit SimulatedBoardSystems(const sim::BoardKind& kind)
        : bench(sim::InProcessOptions{
              .config = kind.config, .midiSpeed = kind.midiSpeed, .realTime = true}),
          systems{bench.midi(), serial, bench.clock()} {}

    boardload::LinkSystems& link() override { return systems; }

    std::string boardReport() override {
        // What the loader sent just before it closed the link may still be on the cable.
        bench.timeline().idle(200'000);
        const sim::BoardRecord& record = bench.board().record();
        const auto accepted = std::count_if(record.packets.begin(), record.packets.end(),
                                            [](const sim::PacketRecord& p) { return p.accepted; });
        const sim::MemoryImage& memory = bench.board().memory();
        std::string report =
            "simulated board: " + counted(static_cast<std::size_t>(accepted), "packet") +
            " accepted, " + counted(memory.writtenCount(), "word") + " held";
        if (!record.programSelections.empty()) {
            const sim::ProgramSelection& first = record.programSelections.front();
            report +=
                boardload::format("; bank %u, program %u selected on %s", first.bank, first.program,
                                  counted(record.programSelections.size(), "channel").c_str());
        }
        if (record.rebootRequests > 0) {
            report += "; reboot requested";
        }
        return report + ".";
    }

private:
    sim::InProcessBoard bench;
    NoSerialSystem serial;
    boardload::LinkSystems systems;
};

} // namespace

std::unique_ptr<BoardSystems> BoardSystems::open(const LinkChoice& choice, std::string& problem,
                                                 int& exitCode) {
    if (choice.simulated) {
        const sim::BoardWordsReading board = choice.simulatedBoard();
        if (!board.kind) {
            problem = "--sim-board: " + board.error;
            exitCode = ExitUsage;
            return nullptr;
        }
        return std::make_unique<SimulatedBoardSystems>(*board.kind);
    }
    auto machine = std::make_unique<MachineSystems>();
    if (choice.serial()) {
        if (!platform::serialDeviceExists(choice.serialPath)) {
            problem = "There is no serial device " + choice.serialPath + ".";
            exitCode = ExitLinkFailed;
            return nullptr;
        }
        machine->nameSerial(choice.serialPath);
    } else if (choice.midi()) {
        const DeviceMatch output =
            findDevice(outputNames(machine->midi()), choice.midiOut, "output");
        const DeviceMatch input = findDevice(inputNames(machine->midi()), choice.midiIn, "input");
        // A device missing because the sequencer refused this user is named for what it is.
        const std::optional<boardload::DeniedDevice> denied = machine->midi().deniedAccess();
        for (const DeviceMatch* match : {&output, &input}) {
            if (!match->index) {
                problem = denied && !match->ambiguous ? boardload::deniedAccessText(*denied)
                                                      : match->problem;
                exitCode = match->ambiguous ? ExitUsage : ExitLinkFailed;
                return nullptr;
            }
        }
        // The link selects its devices by indices of eight bits.
        if (*output.index > 0xFF || *input.index > 0xFF) {
            problem = "The MIDI device is listed past the 256th entry, which the loader cannot "
                      "select.";
            exitCode = ExitLinkFailed;
            return nullptr;
        }
        machine->nameMidiPair(static_cast<unsigned>(*output.index),
                              static_cast<unsigned>(*input.index));
    }
    return machine;
}

} // namespace tonquill
