#include "link.h"

#include <cstring>
#include <iostream>
#include <new>

namespace boardload {

LinkKind linkKindOf(std::uint32_t selector) {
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
}

void InputRing::onLongMessage(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        push(bytes[i]);
}

bool InputRing::push(std::uint8_t byte) {
    const std::uint8_t write = ringWrite.load(std::memory_order_relaxed);
    const std::uint8_t next = nextSlot(write);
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
    return static_cast<std::size_t>((write + Size - read) % Size);
}

void InputRing::discard() {
    ringRead.store(ringWrite.load(std::memory_order_acquire), std::memory_order_release);
}

void InputRing::reset() {
    ringRead.store(0, std::memory_order_relaxed);
    ringWrite.store(0, std::memory_order_relaxed);
}

} // namespace boardload
