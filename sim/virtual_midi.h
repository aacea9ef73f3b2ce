#pragma once
// The board behind virtual MIDI ports of the system (the ALSA sequencer where the machine has
// one, else a running JACK server), made through the loader's own RtMidi adapter. Both ports
// carry one name, which should hold "USB" so that the loader's device preference picks them, or
// each has a client and a port name of its own, as a board emulator or a MIDI bridge shows
// them. The loader's bytes arrive on the MIDI input thread and are handed to the event loop; the
// board runs there.

#include "boardload/link.h"
#include "platform/midi_rtmidi.h"
#include "sim/board.h"
#include "sim/event_loop.h"

#include <memory>
#include <string>

namespace sim {

// The client and port names of the board's two ports, as other programs see them.
struct VirtualPortNames {
    // What the board receives on: the loader's MIDI output.
    std::string receiveClient;
    std::string receivePort;
    // What the board sends from: the loader's MIDI input.
    std::string sendClient;
    std::string sendPort;

    // Both ports named so, under the clients "NAME in" and "NAME out".
    static VirtualPortNames sharing(const std::string& name);
};

class VirtualMidiPorts final : public BoardOutput, private boardload::MidiInputSink {
public:
    static constexpr const char* DefaultName = "Tonquill Sim USB";

    // Null, with the reason, when no MIDI system can make the ports.
    static std::unique_ptr<VirtualMidiPorts>
    open(SimBoard& board, EventLoop& loop, const VirtualPortNames& names, std::string& error);
    ~VirtualMidiPorts() override;
    VirtualMidiPorts(const VirtualMidiPorts&) = delete;
    VirtualMidiPorts& operator=(const VirtualMidiPorts&) = delete;

    // "ALSA" or "JACK".
    std::string systemName() const;

    void send(std::vector<std::uint8_t> message) override;

private:
    VirtualMidiPorts(SimBoard& board, EventLoop& loop);
    // On the MIDI input thread.
    void onShortMessage(std::uint32_t packed) override;
    void onLongMessage(const std::uint8_t* bytes, std::size_t count) override;
    void hand(std::vector<std::uint8_t> bytes);

    EventLoop& loop;
    BoardConnection connection;
    platform::RtMidiSystem midi;
    std::unique_ptr<boardload::MidiOutputPort> output;
    std::unique_ptr<boardload::MidiInputPort> input;
    EventScope scope;
};

} // namespace sim
