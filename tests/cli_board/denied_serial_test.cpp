// A serial device that the user may not open, as a serial adapter is to a user outside the
// dialout group: a pseudo-terminal given that group and no rights for others, and `tonquill`
// run as nobody (root opens whatever the modes say). It must tell the refusal and the group,
// not report the device as absent or in use.

#include "boardload/device_access.h"
#include "cli/board_exit.h"
#include "tests/cli_board/process.h"

#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* Setpriv = "/usr/bin/setpriv";

TEST(DeniedSerial, TheRefusalNamesTheGroupAndWhatToDo) {
    if (::geteuid() != 0 || !std::filesystem::exists(Setpriv)) {
        GTEST_SKIP() << "needs root and setpriv to run tonquill as another user";
    }
    const group* dialout = ::getgrnam("dialout");
    if (dialout == nullptr) {
        GTEST_SKIP() << "no dialout group here";
    }
    const std::vector<std::string> asNobody = {Setpriv, "--reuid=65534", "--regid=65534",
                                               "--clear-groups"};
    auto withTonquill = [&](const std::vector<std::string>& tonquillArguments) {
        std::vector<std::string> arguments = asNobody;
        for (const std::string& argument : tonquill::testing::tonquill(tonquillArguments)) {
            arguments.push_back(argument);
        }
        return arguments;
    };
    if (tonquill::testing::run(withTonquill({"--version"})).exitCode != 0) {
        GTEST_SKIP() << "nobody cannot reach the built tonquill";
    }
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    const std::string path = name;
    ASSERT_EQ(::chown(name, 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(name, 0660), 0);

    const tonquill::testing::Finished run =
        tonquill::testing::run(withTonquill({"identify", "--serial", path}));
    ::close(slave);
    ::close(master);

    EXPECT_EQ(run.exitCode, tonquill::ExitLinkFailed) << run.err;
    EXPECT_NE(run.err.find(boardload::deniedAccessText({path, "dialout"})), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("tonquill: The serial device " + path +
                           " cannot be opened: no permission (its group is dialout)."),
              std::string::npos)
        << run.err;
}

} // namespace
