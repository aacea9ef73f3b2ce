#pragma once
// The board behind virtual MIDI ports of the system (the ALSA sequencer where the machine has
// one, else a running JACK server), made through the loader's own RtMidi adapter. Both ports
// carry the given name, which should hold "USB" so that the loader's device preference picks
// them. The loader's bytes arrive on the MIDI input thread and are handed to the event loop; the
// board runs there.

#include "boardload/link.h"
#include "platform/midi_rtmidi.h"
#include "sim/board.h"
#include "sim/event_loop.h"

#include <memory>
#include <string>

namespace sim {

class VirtualMidiPorts final : public BoardOutput, private boardload::MidiInputSink {
public:
    static constexpr const char* DefaultName = "Tonquill Sim USB";

    // Null, with the reason, when no MIDI system can make the ports.
    static std::unique_ptr<VirtualMidiPorts> open(SimBoard& board, EventLoop& loop,
                                                  const std::string& name, std::string& error);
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
