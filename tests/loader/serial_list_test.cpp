// The loader window's serial list over the machine's serial system, with a pseudo-terminal
// registered as a port: each entry shows the device behind its COM name, and choosing it still
// selects by the COM number.

#include "boardload/disk_files.h"
#include "boardload/loader_dialog.h"
#include "platform/serial_posix.h"
#include "testing/quiet_devices.h"
#include "testing/scripted_host.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace boardload::testing {
namespace {

class Pty {
public:
    Pty() {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            path = name;
        }
    }
    ~Pty() {
        ::close(slave);
        ::close(master);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    std::string path;

private:
    int master = -1;
    int slave = -1;
};

TEST(SerialListTest, EntriesShowTheDeviceBesideTheComNameAndSelectByIt) {
    // Two ports whose names sort otherwise than their numbers (the list is sorted), above the
    // ports a test machine's own adapters take.
    const unsigned numbers[] = {9, 10};
    Pty ptys[2];
    platform::PosixSerialSystem serial;
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_FALSE(ptys[i].path.empty());
        serial.registerPort(numbers[i], ptys[i].path);
    }
    // The detection on a real port that stays silent: a long step of virtual time a reading
    // lets its waits end in a fraction of a second.
    SimulatedClock clock(20'000);
    QuietMidi midi;
    ScriptedHost host;
    LinkSystems systems{midi, serial, clock, &host};
    DiskFileStore files;
    LoaderDialog window(systems, files);
    host.open(window);

    const std::vector<std::string> entries = host.controls().comboItems(IdSerialCombo);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string entry = "COM" + std::to_string(numbers[i]) + " (" + ptys[i].path + ")";
        const auto found = std::find(entries.begin(), entries.end(), entry);
        ASSERT_NE(found, entries.end()) << entry << " in " << ::testing::PrintToString(entries);
        host.choose(IdSerialCombo, static_cast<int>(found - entries.begin()));
        EXPECT_EQ(window.session().linkSelector, makeSerialSelector(numbers[i])) << entry;
    }
    EXPECT_TRUE(host.boxes().empty());
}

} // namespace
} // namespace boardload::testing
