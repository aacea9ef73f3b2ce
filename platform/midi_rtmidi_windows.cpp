// RtMidiSystem's backend on Windows: the multimedia MIDI devices (WinMM) through RtMidi.
#include "platform/midi_rtmidi.h"

#include <windows.h> // midiInGetNumDevs, midiOutGetNumDevs

namespace platform {

using boardload::MidiInputPort;
using boardload::MidiInputSink;
using boardload::MidiOutputPort;

namespace {

constexpr const char* NoVirtualPorts = "Windows MIDI has no virtual ports";

} // namespace

RtMidiSystem::RtMidiSystem(std::string clientName)
    : linkClient(std::move(clientName)), chosen(Backend::WinMM) {}

std::vector<std::string> RtMidiSystem::listPorts(Direction direction) {
    // RtMidi's WinMM clients complain on stderr when made where no device of their kind is
    // there; a machine without MIDI devices lists none, quietly.
    const UINT devices = direction == Direction::Output ? midiOutGetNumDevs() : midiInGetNumDevs();
    if (devices == 0)
        return {};
    return listRtMidiPorts(direction);
}

std::unique_ptr<MidiOutputPort> RtMidiSystem::openOutput(unsigned index) {
    return openRtMidiOutput(outputName(index));
}

std::unique_ptr<MidiInputPort> RtMidiSystem::openInput(unsigned index, MidiInputSink& sink) {
    return openRtMidiInput(inputName(index), sink);
}

std::unique_ptr<MidiOutputPort> RtMidiSystem::openVirtualOutput(const std::string&,
                                                                const std::string&) {
    error = NoVirtualPorts;
    return nullptr;
}

std::unique_ptr<MidiInputPort> RtMidiSystem::openVirtualInput(const std::string&,
                                                              const std::string&, MidiInputSink&) {
    error = NoVirtualPorts;
    return nullptr;
}

} // namespace platform
