// Which open failures are a refusal to this user, and the group the refused device names: on a
// real file given a chosen group (chown needs root, as the tests here run). The errors are
// handed in, since root opens whatever the modes say; the CLI's tests see a real refusal.

#include "platform/denied_device.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace platform {
namespace {

class DeniedDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("tq-denied-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        device = (folder / "ttyUSB0").string();
        std::ofstream(device).put('\0');
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Gives the file the group; false where this user may not.
    bool ownedBy(gid_t gid) const { return ::chown(device.c_str(), ::getuid(), gid) == 0; }

    std::filesystem::path folder;
    std::string device;
};

TEST_F(DeniedDeviceTest, OnlyPermissionErrorsAreRefusals) {
    const struct {
        int error;
        bool refused;
    } cases[] = {{EACCES, true}, {EPERM, true},  {ENOENT, false},
                 {EBUSY, false}, {ENXIO, false}, {EIO, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(deniedDevice(device, c.error).has_value(), c.refused) << std::strerror(c.error);
    }
    const std::optional<boardload::DeniedDevice> refused = deniedDevice(device, EACCES);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->path, device);
    EXPECT_EQ(refused->group, owningGroup(device));
}

TEST_F(DeniedDeviceTest, TheGroupIsTheOwnersByNameElseByNumber) {
    const group* dialout = ::getgrnam("dialout");
    if (dialout == nullptr) {
        GTEST_SKIP() << "no dialout group here";
    }
    if (!ownedBy(dialout->gr_gid)) {
        GTEST_SKIP() << "this user may not give a file its group";
    }
    EXPECT_EQ(owningGroup(device), "dialout");

    gid_t unnamed = 40000;
    while (::getgrgid(unnamed) != nullptr) {
        ++unnamed;
    }
    ASSERT_TRUE(ownedBy(unnamed));
    EXPECT_EQ(owningGroup(device), std::to_string(unnamed));

    EXPECT_EQ(owningGroup((folder / "ttyUSB9").string()), "") << "no such file";
}

} // namespace
} // namespace platform
