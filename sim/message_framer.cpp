/*
 * Turns a byte stream into whole MIDI messages one byte at a time, keeping its state between feeds
 * so that a message may arrive split over several calls. Inside a system exclusive message data
 * bytes collect until F7; outside, a status byte sets how many data bytes are due, and the message
 * goes to the handler when none are left to come. Data bytes that belong to no status are counted
 * and reported together, at the next status byte below F8 or when the feed ends.
 */
#include "sim/message_framer.h"

#include "boardload/text_format.h"

namespace sim {

namespace {

constexpr std::uint8_t SysExStart = 0xF0;
constexpr std::uint8_t SysExEnd = 0xF7;

// Data bytes that follow a status byte other than F0.
std::size_t dataBytesOf(std::uint8_t status) {
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    case 0xF0:
        return status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
    default:
        return 2;
    }
}

} // namespace

MessageFramer::MessageFramer(MessageHandler onMessage, GarbageHandler onGarbage)
    : messageHandler(std::move(onMessage)), garbageHandler(std::move(onGarbage)) {}

void MessageFramer::feed(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        feedByte(bytes[i]);
    }
    reportStrayData();
}

void MessageFramer::reset() {
    current.clear();
    runningStatus = 0;
    dataExpected = 0;
    inSysEx = false;
    oversized = false;
}

void MessageFramer::feedByte(std::uint8_t byte) {
    if (byte >= 0xF8) {
        return; // real-time bytes may fall anywhere and carry nothing for the board
    }
    if (inSysEx) {
        if (byte < 0x80) {
            if (current.size() < MaxSysExBytes) {
                current.push_back(byte);
            } else if (!oversized) {
                oversized = true;
                garbageHandler(boardload::format(
                    "system exclusive message longer than %zu bytes dropped", MaxSysExBytes));
            }
            return;
        }
        if (byte == SysExEnd) {
            current.push_back(byte);
            if (!oversized) {
                messageHandler(current);
            }
            reset();
            return;
        }
        garbageHandler(boardload::format(
            "system exclusive message cut short after %zu bytes by %02X", current.size(), byte));
        reset();
        // The status byte that cut it short begins a message of its own.
    }
    if (byte == SysExStart) {
        reportStrayData();
        current.assign(1, byte);
        inSysEx = true;
        runningStatus = 0;
        return;
    }
    if (byte >= 0x80) {
        reportStrayData();
        startMessage(byte);
        return;
    }
    // For example, 90 3C 40 3E 40 gives 90 3C 40 and then 90 3E 40: at 3E nothing is due, so the
    // remembered 90 starts a second message.
    if (dataExpected == 0 && runningStatus != 0) {
        startMessage(runningStatus); // running status: the status byte is implied
    }
    if (dataExpected == 0) {
        ++strayData;
        return;
    }
    current.push_back(byte);
    if (--dataExpected == 0) {
        // The handler sees current itself, which is emptied right after, so it must copy whatever
        // it wants to keep.
        messageHandler(current);
        current.clear();
    }
}

void MessageFramer::startMessage(std::uint8_t status) {
    current.assign(1, status);
    dataExpected = dataBytesOf(status);
    // Only channel messages set running status; system common messages clear it.
    runningStatus = status < 0xF0 ? status : 0;
    // A status without data, such as F6, is complete at once. An F7 with no system exclusive
    // message open ends nothing and is dropped without a report.
    if (dataExpected == 0) {
        if (status != SysExEnd) {
            messageHandler(current);
        }
        current.clear();
    }
}

void MessageFramer::reportStrayData() {
    if (strayData != 0) {
        garbageHandler(boardload::format("%zu stray data bytes ignored", strayData));
        strayData = 0;
    }
}

} // namespace sim
