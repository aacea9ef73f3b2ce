#pragma once
// MidiSystem over the browser's Web MIDI (web_midi.js): the devices in the browser's order under
// the names it shows, system exclusive both ways. Each message the browser delivers reaches the
// sink from the page's event, and so the link's ring, which tells the clock's wakeup. A port
// whose device has left sends nothing and hears nothing, as an unplugged cable. An input is
// opened before the link sends anything: the browser drops what comes before it has opened the
// port, which takes a while, and a board answers at once. Without MIDI access (refused, or no
// Web MIDI in this browser) the system lists no devices.

#include "boardload/link.h"

#include <cstddef>
#include <cstdint>

namespace web {

class WebMidiSystem final : public boardload::MidiSystem {
public:
    // Opening an input sleeps on the clock until the browser has opened it.
    explicit WebMidiSystem(boardload::Clock& loaderClock);

    // The counts take a fresh listing; names and opening by index refer to the last one.
    unsigned outputCount() override;
    unsigned inputCount() override;
    std::string outputName(unsigned index) override;
    std::string inputName(unsigned index) override;
    std::unique_ptr<boardload::MidiOutputPort> openOutput(unsigned index) override;
    std::unique_ptr<boardload::MidiInputPort> openInput(unsigned index,
                                                        boardload::MidiInputSink& sink) override;

private:
    boardload::Clock& clock;
};

// Hands what one browser event carried to the sink a message at a time: a system exclusive
// message, a short message, or a real-time byte that came between (a browser delivers one
// message an event, but nothing holds a device to that).
void deliverEvent(boardload::MidiInputSink& sink, const std::uint8_t* bytes, std::size_t count);

} // namespace web
