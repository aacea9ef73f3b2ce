// RtMidiSystem's backend on Linux: the ALSA sequencer, else a running JACK server.
#include "platform/denied_device.h"
#include "platform/midi_jack.h"
#include "platform/midi_rtmidi.h"

#include <RtMidi.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace platform {

using boardload::MidiInputPort;
using boardload::MidiInputSink;
using boardload::MidiOutputPort;

namespace {

constexpr const char* AlsaSequencer = "/dev/snd/seq";
constexpr RtMidi::Api Alsa = RtMidi::LINUX_ALSA;

bool alsaCompiled() {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), Alsa) != apis.end();
}

} // namespace

RtMidiSystem::RtMidiSystem(std::string clientName) : linkClient(std::move(clientName)) {
    // The ALSA sequencer when the machine has one; its absence throws, and means: try JACK.
    // Without its device there is no sequencer to ask, and no need to hear the library say so;
    // nor with a device this user may not open (not in the audio group), where the libraries
    // would print their complaints and keep the reason to themselves.
    std::string alsaError;
    if (alsaCompiled() && std::filesystem::exists(AlsaSequencer)) {
        if (::access(AlsaSequencer, R_OK | W_OK) != 0) {
            const int refused = errno;
            alsaError = std::string("cannot open the ALSA sequencer ") + AlsaSequencer + ": " +
                        std::strerror(refused);
            denied = deniedDevice(AlsaSequencer, refused);
        } else {
            try {
                RtMidiIn probe(Alsa, linkClient + " probe");
                chosen = Backend::Alsa;
                return;
            } catch (const RtMidiError& e) {
                alsaError = e.getMessage();
            }
        }
        error = alsaError;
    }
    if (jack::serverAnswers(probeClient(), error))
        chosen = Backend::Jack;
    else if (!alsaError.empty())
        error = alsaError + "; " + error;
}

std::vector<std::string> RtMidiSystem::listPorts(Direction direction) {
    if (chosen == Backend::Jack)
        return jack::listPorts(direction == Direction::Output ? jack::Ports::Destinations
                                                              : jack::Ports::Sources,
                               probeClient(), linkClient, error);
    return listRtMidiPorts(direction);
}

std::unique_ptr<MidiOutputPort> RtMidiSystem::openOutput(unsigned index) {
    const std::string name = outputName(index);
    if (chosen == Backend::Jack && !name.empty())
        return jack::openOutput(linkClient, "out", name, &linkOutputOrder, error);
    return openRtMidiOutput(name);
}

std::unique_ptr<MidiInputPort> RtMidiSystem::openInput(unsigned index, MidiInputSink& sink) {
    const std::string name = inputName(index);
    if (chosen == Backend::Jack && !name.empty())
        return jack::openInput(linkClient, "in", name, linkOutputOrder, sink, error);
    return openRtMidiInput(name, sink);
}

std::unique_ptr<MidiOutputPort> RtMidiSystem::openVirtualOutput(const std::string& client,
                                                                const std::string& port) {
    if (chosen == Backend::Jack)
        return jack::openOutput(client, port, "", nullptr, error);
    return makeOutput(client, "", [&port](RtMidi& out) {
        out.openVirtualPort(port);
        return true;
    });
}

std::unique_ptr<MidiInputPort> RtMidiSystem::openVirtualInput(const std::string& client,
                                                              const std::string& port,
                                                              MidiInputSink& sink) {
    if (chosen == Backend::Jack)
        return jack::openInput(client, port, "", {}, sink, error);
    return makeInput(client, sink, [&port](RtMidi& in) {
        in.openVirtualPort(port);
        return true;
    });
}

} // namespace platform
