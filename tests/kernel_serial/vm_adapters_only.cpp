// The cases here open /dev/ttyUSB0 and /dev/ttyUSB1 and write to them: only where both are the
// test VM's emulated adapters, never a user's real ones (ctest without the presets' label
// filter runs them wherever it is started).

#include "tests/kernel_serial/board_line.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace kernel_serial {
namespace {

bool isTheVmsAdapter(const std::string& device) {
    std::ifstream product("/sys/class/tty/" + device + "/device/../../product");
    std::string name;
    return std::getline(product, name) && name == "QEMU USB SERIAL";
}

class VmAdaptersOnly final : public ::testing::Environment {
public:
    void SetUp() override {
        if (!isTheVmsAdapter("ttyUSB0") || !isTheVmsAdapter("ttyUSB1")) {
            GTEST_SKIP() << "outside the test VM: " << BoardDevice << " and " << SilentDevice
                         << " are not its emulated adapters";
        }
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new VmAdaptersOnly);

} // namespace
} // namespace kernel_serial
