#pragma once
// The one object through which the loader reaches a board: a MIDI output/input pair or a serial
// port. The systems underneath (RtMidi, termios, the simulated board, test doubles) plug in
// through MidiSystem and SerialSystem; BoardLink is written once over them.

#include "boardload/clock.h"
#include "boardload/device_access.h"
#include "boardload/link_notices.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
    // The device the system needs but may not open (the ALSA sequencer for a user outside its
    // group); its devices are missing from the lists.
    virtual std::optional<DeniedDevice> deniedAccess() const { return std::nullopt; }
};

enum class SerialSpeed { Baud38400, Baud115200 };

class SerialPort {
public:
    // Closing waits until written bytes have left the port.
    virtual ~SerialPort() = default;
    // 8 data bits, no parity, one stop bit, no flow control, DTR and RTS off, raw bytes. False
    // when the port refuses.
    virtual bool configure(SerialSpeed speed) = 0;
    // Up to count bytes of what has arrived, at once, without waiting; false on a port error.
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
    // The system's own name of port n (the device path that opens it), else empty.
    virtual std::string systemName(unsigned /*portNumber*/) const { return {}; }
    // The device behind port n when its last open failed for lack of permission.
    virtual std::optional<DeniedDevice> deniedAccess(unsigned /*portNumber*/) const {
        return std::nullopt;
    }
};

// ---- Link selector -----------------------------------------------------------------------------

// Bits 0..3 of a selector: what the link talks through. Any other value opens nothing.
enum class LinkKind : std::uint8_t { None = 0, Midi = 1, Serial = 2 };

constexpr std::uint32_t LinkKindMidi = 1;
constexpr std::uint32_t LinkKindSerial = 2;

// Bits 0..3 as a kind; values other than 1 and 2 are LinkKind::None.
LinkKind linkKindOf(std::uint32_t selector);
// Bits 4..11: the MIDI output index, or the serial port number.
constexpr unsigned selectorOutput(std::uint32_t selector) {
    return (selector >> 4) & 0xFF;
}
// Bits 12..19: the MIDI input index.
constexpr unsigned selectorInput(std::uint32_t selector) {
    return (selector >> 12) & 0xFF;
}

constexpr std::uint32_t makeMidiSelector(unsigned outputIndex, unsigned inputIndex) {
    return LinkKindMidi | ((outputIndex & 0xFF) << 4) | ((inputIndex & 0xFF) << 12);
}
constexpr std::uint32_t makeSerialSelector(unsigned portNumber) {
    return LinkKindSerial | ((portNumber & 0xFF) << 4);
}

// The second argument of Open, used by serial links only.
constexpr std::uint16_t SpeedUntouched = 0; // leave the port's settings alone (probing)
constexpr std::uint16_t SpeedStandard = 1;  // 1..255: 38400 baud
constexpr std::uint16_t SpeedFast = 256;    // 256 and more: 115200 baud

// The number of bytes of a short MIDI message that begins with this status byte; 0 when the
// byte is no status byte (short sends carry no running status).
std::size_t shortMessageLength(std::uint8_t status);
// The bytes of a packed short message, as a MIDI system sends them; their number, 0 when the
// lowest byte is no status byte.
std::size_t unpackShortMessage(std::uint32_t packed, std::array<std::uint8_t, 3>& bytes);
// Hands one message as a MIDI system received it to the sink: a short message packed, system
// exclusive (whole or partial) and anything else as bytes.
void deliverMessage(MidiInputSink& sink, const std::uint8_t* bytes, std::size_t count);

// What a link needs from its surroundings. The messages show the buffer-allocation failures;
// without them the failures are written to stderr.
struct LinkSystems {
    MidiSystem& midi;
    SerialSystem& serial;
    Clock& clock;
    LinkNotices* messages = nullptr;
};

// ---- The input ring ------------------------------------------------------------------------

// The 64-byte ring between the MIDI input thread (the only producer) and the window's thread
// (the only consumer). One-byte indices, no lock: the producer stores a slot before it publishes
// ringWrite, the consumer takes a slot before it publishes ringRead. It holds 63 unread bytes;
// a byte that finds it full is dropped. Each message delivered wakes the waits for input.
class InputRing final : public MidiInputSink {
public:
    static constexpr std::size_t Size = 64;

    InputRing();

    // Producer side (OnMidiInput): a short message reaches the ring as its status byte alone,
    // every byte of a system exclusive message reaches it in order.
    void onShortMessage(std::uint32_t packed) override;
    void onLongMessage(const std::uint8_t* bytes, std::size_t count) override;
    // False when the ring was full and the byte was dropped.
    bool push(std::uint8_t byte);
    // Told after every message; set while no producer runs.
    void setWakeup(Wakeup& wakeup) { wake = &wakeup; }

    // Consumer side.
    bool pop(std::uint8_t& byte);
    std::size_t available() const;
    // Drops every unread byte.
    void discard();
    // Both indices to 0; only while no producer runs.
    void reset();

private:
    std::array<std::uint8_t, Size> inputRing;
    Wakeup* wake = nullptr;
    std::atomic<std::uint8_t> ringRead{0};
    std::atomic<std::uint8_t> ringWrite{0};
};

// ---- The link --------------------------------------------------------------------------------

// The longest message: a 256-word data packet.
constexpr std::size_t SysExBufferSize = 782;

// The usual order of use: Open, DiscardInput, AllocSysExBuffers, sends and waits,
// FreeSysExBuffers, Close. Used by one thread; only the MIDI input runs beside it. Destroying a
// link closes it and frees its buffers.
class BoardLink {
public:
    explicit BoardLink(const LinkSystems& systems);
    virtual ~BoardLink();
    BoardLink(const BoardLink&) = delete;
    BoardLink& operator=(const BoardLink&) = delete;

    // Called on a closed link (false on an open one). A failed Open leaves nothing of its own
    // open. A selector of any other kind opens nothing and succeeds: its sends fail and its
    // reads time out.
    bool Open(std::uint32_t selector, std::uint16_t speed);
    // Does nothing on a closed link. Waits until written bytes have gone out; the output
    // buffers stay.
    void Close();
    // Needed before SendLong on a MIDI link; a failure is shown in an error box.
    bool AllocSysExBuffers();
    void FreeSysExBuffers();

    // One long message (at most SysExBufferSize bytes), or one port write.
    bool SendLong(const std::uint8_t* bytes, std::size_t count);
    // One short message of 1..4 bytes, or one port write.
    bool SendShort(const std::uint8_t* bytes, std::size_t count);
    // Serial: one port read of up to count bytes, true when the read succeeded; one that found
    // nothing then sleeps a millisecond in the clock. MIDI: bytes from the ring until count or
    // timeoutMs, true when the deadline did not pass.
    bool ReadBytes(std::uint8_t* destination, std::size_t count, std::size_t& got);
    // MIDI: drops unread input. Serial: waits until written bytes have left the port.
    void DiscardInput();
    // The output device's name (serial: "COM%d") while open, else the empty text.
    std::string DeviceName() const;
    // The same for the input device.
    std::string InputName() const;
    // Ignored while the link is closed.
    void SetTimeout(std::int32_t milliseconds);
    // Where the buffer-allocation failures go, for a link built before its window had a host.
    void SetNotices(LinkNotices& notices) { systems.messages = &notices; }

    // What the protocol's waits read.
    bool isOpen() const { return open; }
    LinkKind kind() const { return isOpen() ? linkKindOf(openSelector) : LinkKind::None; }
    std::uint32_t selector() const { return openSelector; }
    std::int32_t timeoutMs() const { return timeout; }
    Clock& clock() const { return systems.clock; }
    // MIDI: one byte of the ring, false while it is empty.
    bool TakeInputByte(std::uint8_t& byte);
    // MIDI: how many unread bytes the ring holds now.
    std::size_t InputAvailable() const;
    bool hasSysExBuffers() const { return outputBuffer != nullptr; }

private:
    bool openMidi(std::uint32_t selector);
    bool openSerial(std::uint32_t selector, std::uint16_t speed);
    void showAllocationFailure(const std::string& failure);

    LinkSystems systems;
    std::int32_t timeout = 0;
    std::string outputName;
    std::string inputName;
    std::unique_ptr<std::uint8_t[]> outputBuffer;
    InputRing ring;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<MidiInputPort> midiInput;
    std::unique_ptr<MidiOutputPort> midiOutput;
    std::uint32_t openSelector = 0;
    bool open = false;
};

} // namespace boardload
