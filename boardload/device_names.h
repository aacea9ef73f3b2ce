#pragma once
// What the loader reads from the name of a MIDI device: whether it marks a board's own
// interface, the alternative keyboard interface or a through port, and whether an output and an
// input belong to one device. Names come as the systems list them: "client:port 128:0" on the
// ALSA sequencer (RtMidi adds the client's and the port's numbers), "client:port" on JACK.

#include <string>

namespace boardload {

// The first device whose name marks a board's own USB interface, and the first of the
// alternative keyboard interface; a device may be both. Without a preferred pair the choice
// falls back to the first device that is not a through port.
struct DevicePreference {
    int preferred = -1;
    int alternative = -1;
    int fallback = -1;
};

// Takes the device at index into what it marks, for the devices listed before it in found.
void notePreference(DevicePreference& found, int index, const std::string& name);

// A loopback (ALSA lists its "Midi Through" first): what goes out comes back, so it can never be
// a board.
bool isThroughPort(const std::string& name);

// The output and the input are two sides of one device: the same client (on ALSA its number, on
// JACK its name), or the same port name under a client of another name for each side, as the
// simulated board's ports have.
bool sameDevice(const std::string& outputName, const std::string& inputName);

} // namespace boardload
