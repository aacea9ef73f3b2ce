#pragma once
// The board on a kernel raw MIDI device, where the MIDI cable of a board behind a USB MIDI
// interface would be: the loader's bytes come in as a plain byte stream (system exclusive split
// over reads, real-time bytes anywhere, running status), which the board's connection cuts into
// messages, and the board's messages go out whole. A byte that cannot be written is lost, as on a
// cable.

#include "sim/board.h"

#include <memory>
#include <string>

namespace sim {

class RawMidiLine final : public BoardOutput {
public:
    // The device file of "hw:C,D" (card C, device D; "hw:C" is device 0) or, for a name not
    // beginning with "hw:", the name itself as a path. False, with the reason, for an empty name
    // or a malformed hw name.
    static bool devicePath(const std::string& name, std::string& path, std::string& error);
    // Null, with the reason, when the device cannot be opened or the path names no device.
    static std::unique_ptr<RawMidiLine> open(SimBoard& board, const std::string& path,
                                             std::string& error);
    ~RawMidiLine() override;
    RawMidiLine(const RawMidiLine&) = delete;
    RawMidiLine& operator=(const RawMidiLine&) = delete;

    const std::string& path() const { return devicePathName; }
    // The descriptor to watch; call onReadable() when it is readable or hung up. False, with the
    // reason, once the device is gone (removed, hung up, failing): nothing more comes from it.
    int descriptor() const { return fd; }
    bool onReadable(std::string& error);

    void send(std::vector<std::uint8_t> message) override;

private:
    RawMidiLine(SimBoard& board, int deviceFd, std::string path);
    bool waitWritable() const;

    BoardConnection connection;
    int fd;
    std::string devicePathName;
};

} // namespace sim
