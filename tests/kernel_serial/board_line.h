#pragma once
// The test VM's two USB serial adapters (scripts/vm-test.sh): the host's simulated board on the
// far end of the first, nothing on the second. The board serves the whole VM run, so every case
// starts by waiting until it answers at 38400 baud: the case before may have left it restarting
// or listening at 115200.

#include "boardload/link.h"
#include "boardload/protocol.h"
#include "platform/serial_posix.h"
#include "testing/quiet_devices.h"

#include <chrono>
#include <gtest/gtest.h>

namespace kernel_serial {

constexpr const char* BoardDevice = "/dev/ttyUSB0";
constexpr const char* SilentDevice = "/dev/ttyUSB1";
// Their numbers, as discovery gives them.
constexpr unsigned BoardPort = 1;
constexpr unsigned SilentPort = 2;

// What `tonquill sim --serial` answers with its default board.
constexpr boardload::BoardIdentity TheBoard{0x87, 0x05, 0x07, 0x312E3035};

class BoardLineTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Asks for the identity at 38400 baud until the board answers or the time is up.
    bool boardAnswersWithin(std::chrono::seconds time);

    platform::PosixSerialSystem serial;
    boardload::testing::QuietMidi midi;
    boardload::SteadyClock clock;
    boardload::LinkSystems systems{midi, serial, clock, nullptr};
};

} // namespace kernel_serial
