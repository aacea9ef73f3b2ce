// The Windows serial adapter's view of the ports, run by com_port_test.sh in its Wine prefix,
// where the port table makes COM5 a port its driver announced.

#include "platform/serial_win32.h"

#include <gtest/gtest.h>

namespace {

using platform::Win32SerialSystem;

TEST(Win32Ports, AnAnnouncedPortIsListedAndThere) {
    const auto ports = Win32SerialSystem().ports();
    ASSERT_EQ(ports.count(5), 1u);
    EXPECT_EQ(ports.at(5), "\\\\.\\COM5");
    for (const char* name : {"COM5", "com5", "\\\\.\\COM5"})
        EXPECT_TRUE(Win32SerialSystem::hasDevice(name)) << name;
    EXPECT_FALSE(Win32SerialSystem::hasDevice("COM9"));
    EXPECT_EQ(ports.count(9), 0u);
}

// A port's name opens through the device namespace, which COM10 and above need.
TEST(Win32Ports, ARegisteredNameBecomesTheDevicePath) {
    struct Case {
        const char* registered;
        const char* opened;
    };
    Win32SerialSystem serial;
    for (const Case& c : {Case{"COM12", "\\\\.\\COM12"}, Case{"com5", "\\\\.\\COM5"},
                          Case{"\\\\.\\COM7", "\\\\.\\COM7"}, Case{"\\\\.\\CNCA0", "\\\\.\\CNCA0"},
                          Case{"Z:\\tmp\\file", "Z:\\tmp\\file"}}) {
        serial.registerPort(1, c.registered);
        EXPECT_EQ(serial.devicePath(1), c.opened) << c.registered;
    }
    EXPECT_EQ(serial.devicePath(3), "\\\\.\\COM3");
    EXPECT_EQ(serial.devicePath(0), "");
    EXPECT_EQ(serial.devicePath(256), "");
}

} // namespace
