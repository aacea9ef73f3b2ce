#include "cli/board_systems.h"

#include "boardload/text_format.h"
#include "cli/board_exit.h"
#include "cli/chosen_devices.h"
#include "cli/counted.h"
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

// The machine's own MIDI devices and serial ports, or the part of them that LINK names.
class MachineSystems final : public BoardSystems {
public:
    boardload::LinkSystems& link() override {
        if (!systems) {
            systems.emplace(boardload::LinkSystems{visibleMidi(), visibleSerial(), clock});
        }
        return *systems;
    }

    bool chooseMidiPair(unsigned output, unsigned input) override {
        forgetChoice();
        pair.emplace(midi(), output, input);
        return true;
    }
    bool chooseMidiOutput(unsigned output, std::shared_ptr<boardload::MidiSystem> inputs) override {
        forgetChoice();
        heard = std::move(inputs);
        pair.emplace(midi(), output, *heard, 0);
        return true;
    }
    bool chooseSerialPort(unsigned portNumber) override {
        forgetChoice();
        onePort.emplace(serialPorts, portNumber);
        return true;
    }
    // Before link(): the window sees just this device, as COM1.
    void chooseSerial(const std::string& path) {
        serialPorts.registerPort(1, path);
        chooseSerialPort(1);
    }

    MachineDevices machineDevices() override {
        return {outputNames(midi()), inputNames(midi()), serialPorts.ports()};
    }
    boardload::MidiSystem* machineMidiSystem() override { return &midi(); }

    // Made on first use: a serial link has no need of the MIDI system, nor of what its
    // libraries print when there is none to reach.
    platform::RtMidiSystem& midi() {
        if (!machineMidi) {
            machineMidi.emplace();
        }
        return *machineMidi;
    }

private:
    // The pair goes before the inputs it hears.
    void forgetChoice() {
        systems.reset();
        pair.reset();
        onePort.reset();
        heard.reset();
    }
    boardload::MidiSystem& visibleMidi() {
        if (pair) {
            return *pair;
        }
        return onePort ? static_cast<boardload::MidiSystem&>(noMidi) : midi();
    }
    boardload::SerialSystem& visibleSerial() {
        if (onePort) {
            return *onePort;
        }
        return pair ? static_cast<boardload::SerialSystem&>(noSerial) : serialPorts;
    }

    std::optional<platform::RtMidiSystem> machineMidi;
    platform::MachineSerialSystem serialPorts;
    boardload::SteadyClock clock;
    NoMidiSystem noMidi;
    NoSerialSystem noSerial;
    std::shared_ptr<boardload::MidiSystem> heard;
    std::optional<ChosenMidiPair> pair;
    std::optional<ChosenSerialPort> onePort;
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
        machine->chooseSerial(choice.serialPath);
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
        machine->chooseMidiPair(static_cast<unsigned>(*output.index),
                                static_cast<unsigned>(*input.index));
    }
    return machine;
}

} // namespace tonquill
