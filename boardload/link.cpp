/*
 * Carries bytes between the loader and a board over a MIDI pair or a serial port. Open() picks the
 * system from the selector, and the later calls branch on kind(), so a closed link and a link of
 * no kind both refuse sends. MIDI input arrives on the system's thread, passes through InputRing
 * and is taken out by the link's owner; serial input is read straight from the port. A long MIDI
 * message needs the buffer of AllocSysExBuffers() first.
 */
#include "boardload/link.h"

#include "boardload/resources.h"
#include "boardload/text_format.h"

#include <cstring>
#include <iostream>
#include <new>

namespace boardload {

LinkKind linkKindOf(std::uint32_t selector) {
    // Selector 0x2031 is a MIDI link: kind 1, output 3, input 2.
    switch (selector & 0xF) {
    case LinkKindMidi:
        return LinkKind::Midi;
    case LinkKindSerial:
        return LinkKind::Serial;
    default:
        return LinkKind::None;
    }
}

std::size_t shortMessageLength(std::uint8_t status) {
    if (status < 0x80)
        return 0;
    if (status < 0xF0) {
        const std::uint8_t type = status & 0xF0;
        // Program change and channel pressure carry one data byte, the other channel messages two:
        // 0xC5 gives 2, 0x93 gives 3.
        return type == 0xC0 || type == 0xD0 ? 2 : 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

std::size_t unpackShortMessage(std::uint32_t packed, std::array<std::uint8_t, 3>& bytes) {
    // Data bytes are cut to 7 bits, so none can pass for a status byte: 0x403C90 gives 90 3C 40
    // and the length 3. All three slots are filled even when the length is shorter.
    bytes = {static_cast<std::uint8_t>(packed & 0xFF),
             static_cast<std::uint8_t>((packed >> 8) & 0x7F),
             static_cast<std::uint8_t>((packed >> 16) & 0x7F)};
    return shortMessageLength(bytes[0]);
}

void deliverMessage(MidiInputSink& sink, const std::uint8_t* bytes, std::size_t count) {
    if (count == 0)
        return;
    // A first byte below 0x80 continues a system exclusive message begun earlier. It has to go on
    // as bytes: packed as a short message, the ring would keep only its lowest byte.
    if (bytes[0] == 0xF0 || bytes[0] < 0x80 || count > 3) {
        sink.onLongMessage(bytes, count);
        return;
    }
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < count; ++i)
        packed |= std::uint32_t{bytes[i]} << (8 * i);
    sink.onShortMessage(packed);
}

// ---- InputRing -------------------------------------------------------------------------------

namespace {
constexpr std::uint8_t nextSlot(std::uint8_t index) {
    return static_cast<std::uint8_t>((index + 1) % InputRing::Size);
}
} // namespace

InputRing::InputRing() {
    inputRing.fill(0xFF);
}

void InputRing::onShortMessage(std::uint32_t packed) {
    push(static_cast<std::uint8_t>(packed & 0xFF));
    if (wake)
        wake->notify();
}

void InputRing::onLongMessage(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        push(bytes[i]);
    if (wake)
        wake->notify();
}

bool InputRing::push(std::uint8_t byte) {
    // Only the producer stores ringWrite, so it may read it relaxed. The acquire on ringRead pairs
    // with the release in pop(): a slot is overwritten only after its byte was taken.
    const std::uint8_t write = ringWrite.load(std::memory_order_relaxed);
    const std::uint8_t next = nextSlot(write);
    // One slot stays empty, because equal indices mean an empty ring: with read 0 and write 63 the
    // next slot is 0, and the byte is dropped.
    if (next == ringRead.load(std::memory_order_acquire))
        return false;
    inputRing[write] = byte;
    ringWrite.store(next, std::memory_order_release);
    return true;
}

bool InputRing::pop(std::uint8_t& byte) {
    const std::uint8_t read = ringRead.load(std::memory_order_relaxed);
    if (read == ringWrite.load(std::memory_order_acquire))
        return false;
    byte = inputRing[read];
    ringRead.store(nextSlot(read), std::memory_order_release);
    return true;
}

std::size_t InputRing::available() const {
    const std::uint8_t read = ringRead.load(std::memory_order_relaxed);
    const std::uint8_t write = ringWrite.load(std::memory_order_acquire);
    // Holds for a wrapped write index too: read 60 and write 4 give (4 + 64 - 60) % 64 = 8.
    return static_cast<std::size_t>((write + Size - read) % Size);
}

void InputRing::discard() {
    // Moves the consumer's index alone, so it may run while input arrives; bytes pushed after the
    // load stay unread.
    ringRead.store(ringWrite.load(std::memory_order_acquire), std::memory_order_release);
}

void InputRing::reset() {
    ringRead.store(0, std::memory_order_relaxed);
    ringWrite.store(0, std::memory_order_relaxed);
}

} // namespace boardload

// ---- BoardLink -------------------------------------------------------------------------------

namespace boardload {

BoardLink::BoardLink(const LinkSystems& linkSystems) : systems(linkSystems) {
    // No input is open yet, so no producer can run while the pointer is set.
    ring.setWakeup(systems.clock.wakeup());
}

// The link leaves nothing open behind it, whatever its owner forgot.
BoardLink::~BoardLink() {
    Close();
    FreeSysExBuffers();
}

bool BoardLink::Open(std::uint32_t selector, std::uint16_t speed) {
    if (open)
        return false;
    switch (linkKindOf(selector)) {
    case LinkKind::Midi:
        if (!openMidi(selector))
            return false;
        break;
    case LinkKind::Serial:
        if (!openSerial(selector, speed))
            return false;
        break;
    case LinkKind::None:
        break;
    }
    openSelector = selector;
    // Set last: until then kind() is None, and a failed attempt leaves a link that still refuses
    // traffic.
    open = true;
    return true;
}

bool BoardLink::openMidi(std::uint32_t selector) {
    MidiSystem& midi = systems.midi;
    outputName = midi.outputName(selectorOutput(selector));
    midiOutput = midi.openOutput(selectorOutput(selector));
    if (!midiOutput)
        return false;
    inputName = midi.inputName(selectorInput(selector));
    // The earlier input is gone and the new one not yet open, so no producer runs here, and
    // leftovers of the last connection are not taken for answers.
    ring.reset();
    midiInput = midi.openInput(selectorInput(selector), ring);
    if (!midiInput) {
        // Close() would pass this output over, since `open` is still false, and it would stay open
        // after a failed Open().
        midiOutput.reset();
        return false;
    }
    return true;
}

bool BoardLink::openSerial(std::uint32_t selector, std::uint16_t speed) {
    outputName = format("COM%u", selectorOutput(selector));
    inputName = outputName;
    port = systems.serial.open(selectorOutput(selector));
    if (!port)
        return false;
    if (speed == SpeedUntouched)
        return true;
    if (!port->configure(speed >= SpeedFast ? SerialSpeed::Baud115200 : SerialSpeed::Baud38400)) {
        port.reset();
        return false;
    }
    return true;
}

void BoardLink::Close() {
    if (!open)
        return;
    // The output goes first: its close waits until queued bytes are out. Destroying the input
    // stops it, so that nothing writes into the ring afterwards.
    midiOutput.reset();
    midiInput.reset();
    if (port) {
        port->drain();
        port.reset();
    }
    open = false;
}

bool BoardLink::AllocSysExBuffers() {
    if (outputBuffer)
        return true;
    // A plain new would throw on exhaustion; the null lets the failure be shown and returned.
    outputBuffer.reset(new (std::nothrow) std::uint8_t[SysExBufferSize]);
    if (!outputBuffer) {
        showAllocationFailure(text(Text::NoMemoryForBuffer));
        return false;
    }
    return true;
}

void BoardLink::FreeSysExBuffers() {
    outputBuffer.reset();
}

void BoardLink::showAllocationFailure(const std::string& failure) {
    if (systems.messages)
        systems.messages->showLinkFailure(failure);
    else
        std::cerr << failure << '\n';
}

bool BoardLink::SendLong(const std::uint8_t* bytes, std::size_t count) {
    switch (kind()) {
    case LinkKind::Midi:
        // The limit guards the copy below: a message of 783 bytes is refused whole, not cut.
        if (!outputBuffer || count > SysExBufferSize)
            return false;
        std::memcpy(outputBuffer.get(), bytes, count);
        return midiOutput->sendLong(outputBuffer.get(), count);
    case LinkKind::Serial:
        return port->write(bytes, count);
    case LinkKind::None:
        break;
    }
    return false;
}

bool BoardLink::SendShort(const std::uint8_t* bytes, std::size_t count) {
    if (count < 1 || count > 4)
        return false;
    switch (kind()) {
    case LinkKind::Midi: {
        std::uint32_t packed = 0;
        for (std::size_t i = 0; i < count; ++i)
            packed |= std::uint32_t{bytes[i]} << (8 * i);
        // The bytes 90 3C 40 have become 0x403C90, with the status byte lowest.
        return midiOutput->sendShort(packed);
    }
    case LinkKind::Serial:
        return port->write(bytes, count);
    case LinkKind::None:
        break;
    }
    return false;
}

bool BoardLink::ReadBytes(std::uint8_t* destination, std::size_t count, std::size_t& got) {
    got = 0;
    switch (kind()) {
    case LinkKind::Serial: {
        // The port answers at once; the poll's millisecond is slept in the clock, where a
        // window's clock takes its events, a page's yields, and a cancel request ends it.
        const bool read = port->read(destination, count, got);
        if (!read || got == 0) {
            Clock& c = systems.clock;
            c.waitUntil(c.milliseconds(), c.wakeup().generation());
        }
        return read;
    }
    case LinkKind::Midi: {
        Clock& c = systems.clock;
        const std::uint32_t deadline = c.milliseconds() + static_cast<std::uint32_t>(timeout);
        while (got < count) {
            // Read before the ring is looked at, so that a message landing between the empty pop
            // and the wait counts as news and does not leave the wait sleeping until the deadline.
            const std::uint64_t seen = c.wakeup().generation();
            std::uint8_t byte = 0;
            // Bytes already in the ring are taken before the deadline or a cancel is looked at.
            // When the read then returns false, `got` still tells how many bytes of the
            // destination are filled.
            if (ring.pop(byte)) {
                destination[got++] = byte;
                continue;
            }
            if (deadlinePassed(c.milliseconds(), deadline) || c.wakeup().cancelRequested())
                return false;
            c.waitUntil(deadline, seen);
        }
        return true;
    }
    case LinkKind::None:
        break;
    }
    return false;
}

void BoardLink::DiscardInput() {
    switch (kind()) {
    case LinkKind::Midi:
        ring.discard();
        break;
    case LinkKind::Serial:
        port->drain();
        break;
    case LinkKind::None:
        break;
    }
}

std::string BoardLink::DeviceName() const {
    return open ? outputName : std::string();
}

std::string BoardLink::InputName() const {
    return open ? inputName : std::string();
}

void BoardLink::SetTimeout(std::int32_t milliseconds) {
    if (open)
        timeout = milliseconds;
}

bool BoardLink::TakeInputByte(std::uint8_t& byte) {
    return kind() == LinkKind::Midi && ring.pop(byte);
}

std::size_t BoardLink::InputAvailable() const {
    return kind() == LinkKind::Midi ? ring.available() : 0;
}

} // namespace boardload
