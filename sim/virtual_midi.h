#pragma once
// The board behind virtual MIDI ports of the system, through RtMidi: the ALSA sequencer where
// the machine has one, else a running JACK server. Both ports carry the given name, which
// should hold "USB" so that the loader's device preference picks them. The loader's bytes
// arrive on RtMidi's input thread and are handed to the event loop; the board runs there.

#include "board.h"
#include "event_loop.h"

#include <memory>
#include <string>

namespace sim {

class VirtualMidiPorts final : public BoardOutput {
public:
    static constexpr const char* DefaultName = "Tonquill Sim USB";

    // Null, with the reason, when neither system can make the ports.
    static std::unique_ptr<VirtualMidiPorts> open(SimBoard& board, EventLoop& loop,
                                                  const std::string& name, std::string& error);
    ~VirtualMidiPorts() override;
    VirtualMidiPorts(const VirtualMidiPorts&) = delete;
    VirtualMidiPorts& operator=(const VirtualMidiPorts&) = delete;

    // "ALSA" or "JACK".
    const std::string& systemName() const { return apiName; }

    void send(std::vector<std::uint8_t> message) override;

private:
    struct Ports;
    VirtualMidiPorts(SimBoard& board, EventLoop& loop);
    static void onInput(double, std::vector<unsigned char>* message, void* self);

    EventLoop& loop;
    BoardConnection connection;
    std::unique_ptr<Ports> ports;
    std::string apiName;
    EventScope scope;
};

} // namespace sim
