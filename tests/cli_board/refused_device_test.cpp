// Devices that the user may not open, as a serial adapter is to a user outside the dialout group
// and a raw MIDI device to one outside audio: a pseudo-terminal and a plain file given that group
// and no rights for others, and `tonquill` run as nobody (root opens whatever the modes say). It
// must tell the refusal and the group, not report the device as absent or in use.

#include "boardload/device_access.h"
#include "cli/board_exit.h"
#include "tests/cli_board/process.h"

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tonquill::testing::Finished;

class RefusedDevice : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = tonquill::testing::whyNotAsNobody(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    void TearDown() override {
        if (master >= 0) {
            ::close(slave);
            ::close(master);
        }
        if (!file.empty()) {
            std::filesystem::remove(file);
        }
    }

    static Finished asNobody(const std::vector<std::string>& arguments) {
        return tonquill::testing::run(
            tonquill::testing::asNobody(tonquill::testing::tonquill(arguments)));
    }
    // The group's id, or false when the machine has no such group.
    static bool groupNamed(const char* name, gid_t& gid) {
        const group* found = ::getgrnam(name);
        if (found != nullptr) {
            gid = found->gr_gid;
        }
        return found != nullptr;
    }
    // A device node that only its owner, root, and the group may open.
    static void restrict(const std::string& path, gid_t gid) {
        ASSERT_EQ(::chown(path.c_str(), 0, gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    }

    int master = -1;
    int slave = -1;
    std::string file;
};

TEST_F(RefusedDevice, ASerialPortNamesItsGroupAndWhatToDo) {
    gid_t dialout = 0;
    if (!groupNamed("dialout", dialout)) {
        GTEST_SKIP() << "no dialout group here";
    }
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    const std::string path = name;
    restrict(path, dialout);

    const Finished run = asNobody({"identify", "--serial", path});
    EXPECT_EQ(run.exitCode, tonquill::ExitLinkFailed) << run.err;
    EXPECT_NE(run.err.find("Tonquill Loader: " + boardload::deniedAccessText({path, "dialout"})),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("tonquill: The serial device " + path +
                           " cannot be opened: no permission (its group is dialout)."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("in use"), std::string::npos) << run.err;
}

TEST_F(RefusedDevice, ARawMidiDeviceForTheSimulatedBoardNamesItsGroup) {
    gid_t audio = 0;
    if (!groupNamed("audio", audio)) {
        GTEST_SKIP() << "no audio group here";
    }
    file = (std::filesystem::temp_directory_path() / ("tq-midiC9D0-" + std::to_string(::getpid())))
               .string();
    std::ofstream(file).put('\0');
    restrict(file, audio);

    const Finished run = asNobody({"sim", "--rawmidi", file});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(boardload::deniedAccessText({file, "audio"})), std::string::npos)
        << run.err;
}

} // namespace
