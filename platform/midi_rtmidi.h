#pragma once
// The machine's MidiSystem, its backend chosen at run time: on Linux the ALSA sequencer through
// RtMidi when the machine has one, a running JACK server (midi_jack.h) otherwise, and with
// neither the system lists no devices (midi_rtmidi_linux.cpp); on Windows the multimedia MIDI
// devices through RtMidi (midi_rtmidi_windows.cpp). The libraries' errors stay inside this
// adapter and come out as results.

#include "boardload/link.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RtMidi;

namespace platform {

namespace jack {
struct LinkOrder;
}

class RtMidiSystem final : public boardload::MidiSystem {
public:
    enum class Backend { None, Alsa, Jack, WinMM };

    // clientName names this program's ports as other programs see them.
    explicit RtMidiSystem(std::string clientName = "Tonquill Loader");
    ~RtMidiSystem() override;
    RtMidiSystem(const RtMidiSystem&) = delete;
    RtMidiSystem& operator=(const RtMidiSystem&) = delete;

    Backend backend() const { return chosen; }
    // Why the last operation failed, for diagnostics; empty when nothing failed.
    const std::string& lastError() const { return error; }

    // Devices of other programs and of the system; this system's own link ports are left out,
    // so that opening one end of a link does not move the index of the other. The counts take
    // a fresh listing; names and opening by index refer to the last listing taken.
    unsigned outputCount() override;
    unsigned inputCount() override;
    std::string outputName(unsigned index) override;
    std::string inputName(unsigned index) override;
    std::unique_ptr<boardload::MidiOutputPort> openOutput(unsigned index) override;
    std::unique_ptr<boardload::MidiInputPort> openInput(unsigned index,
                                                        boardload::MidiInputSink& sink) override;
    // The ALSA sequencer, when this user may not open it.
    std::optional<boardload::DeniedDevice> deniedAccess() const override { return denied; }

    // Ports that other programs (and this system's listings) see under the given client and
    // port names: the simulated board and loopback tests plug in here. Null when the backend
    // refuses, and always on Windows, whose MIDI has no virtual ports.
    std::unique_ptr<boardload::MidiOutputPort> openVirtualOutput(const std::string& client,
                                                                 const std::string& port);
    std::unique_ptr<boardload::MidiInputPort> openVirtualInput(const std::string& client,
                                                               const std::string& port,
                                                               boardload::MidiInputSink& sink);

private:
    enum class Direction { Output, Input };
    std::vector<std::string> listPorts(Direction direction);
    // The listing of the backend through RtMidi, this system's own link ports left out.
    std::vector<std::string> listRtMidiPorts(Direction direction);
    // One listing; `raced` when a port came or went while it ran (RtMidi warned of a number
    // that named no port), which leaves the listing empty.
    std::vector<std::string> listRtMidiPortsOnce(Direction direction, bool& raced);
    // The client that lists ports, named so that its ports would be left out.
    std::string probeClient() const;
    // The device of that name in the last listing, opened through RtMidi; null for the empty
    // name.
    std::unique_ptr<boardload::MidiOutputPort> openRtMidiOutput(const std::string& name);
    std::unique_ptr<boardload::MidiInputPort> openRtMidiInput(const std::string& name,
                                                              boardload::MidiInputSink& sink);
    // A port of a new RtMidi client, opened by the given step; peer names the device it is
    // connected to (empty for a virtual port).
    std::unique_ptr<boardload::MidiOutputPort> makeOutput(const std::string& client,
                                                          const std::string& peer,
                                                          const std::function<bool(RtMidi&)>& open);
    std::unique_ptr<boardload::MidiInputPort> makeInput(const std::string& client,
                                                        boardload::MidiInputSink& sink,
                                                        const std::function<bool(RtMidi&)>& open);

    std::string linkClient;
    Backend chosen = Backend::None;
    std::string error;
    std::optional<boardload::DeniedDevice> denied;
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    // Puts the link input opened next before the link output opened last, while that is open
    // (JACK's link ports only).
    std::weak_ptr<jack::LinkOrder> linkOutputOrder;
};

} // namespace platform
