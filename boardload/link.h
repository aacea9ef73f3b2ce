#pragma once
// The one object through which the loader reaches a board: a MIDI output/input pair or a serial
// port. The systems underneath (RtMidi, termios, the simulated board, test doubles) plug in
// through MidiSystem and SerialSystem; BoardLink is written once over them.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework.h"

namespace boardload {

// ---- The systems underneath ------------------------------------------------------------------

// Receives what a MIDI input delivers, on the system's input thread.
class MidiInputSink {
public:
    virtual ~MidiInputSink() = default;
    // A short message packed with its status byte in the lowest 8 bits.
    virtual void onShortMessage(std::uint32_t packed) = 0;
    // A whole or partial system exclusive message.
    virtual void onLongMessage(const std::uint8_t* bytes, std::size_t count) = 0;
};

class MidiOutputPort {
public:
    // Closing waits until what was handed over has gone out.
    virtual ~MidiOutputPort() = default;
    // True when the message has been handed over completely.
    virtual bool sendLong(const std::uint8_t* bytes, std::size_t count) = 0;
    // The status byte in the lowest 8 bits.
    virtual bool sendShort(std::uint32_t packed) = 0;
};

class MidiInputPort {
public:
    // After destruction the sink is never called again.
    virtual ~MidiInputPort() = default;
};

class MidiSystem {
public:
    virtual ~MidiSystem() = default;
    // Devices in index order, as the system reports them now.
    virtual unsigned outputCount() = 0;
    virtual unsigned inputCount() = 0;
    // The empty text for an index that does not exist.
    virtual std::string outputName(unsigned index) = 0;
    virtual std::string inputName(unsigned index) = 0;
    // Null when the device cannot be opened. The input delivers to the sink from now until the
    // port is destroyed.
    virtual std::unique_ptr<MidiOutputPort> openOutput(unsigned index) = 0;
    virtual std::unique_ptr<MidiInputPort> openInput(unsigned index, MidiInputSink& sink) = 0;
};

enum class SerialSpeed { Baud38400, Baud115200 };

class SerialPort {
public:
    // Closing waits until written bytes have left the port.
    virtual ~SerialPort() = default;
    // 8 data bits, no parity, one stop bit, no flow control, DTR and RTS off, raw bytes; reads
    // return after about 1 ms with whatever has arrived. False when the port refuses.
    virtual bool configure(SerialSpeed speed) = 0;
    // Up to count bytes; false on a port error.
    virtual bool read(std::uint8_t* destination, std::size_t count, std::size_t& got) = 0;
    // True when every byte was written.
    virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;
    // Waits until written bytes have left the port.
    virtual void drain() = 0;
};

class SerialSystem {
public:
    virtual ~SerialSystem() = default;
    // Port n is the one named "COM<n>"; null when it does not exist or cannot be opened.
    virtual std::unique_ptr<SerialPort> open(unsigned portNumber) = 0;
};

// What a link needs from its surroundings. The message host shows the buffer-allocation
// failures; without one they are written to stderr.
struct LinkSystems {
    MidiSystem& midi;
    SerialSystem& serial;
    Clock& clock;
    DialogHost* messages = nullptr;
};

} // namespace boardload
