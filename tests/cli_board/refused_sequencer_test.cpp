// The ALSA sequencer refused to the user, as to one outside the audio group where the system
// asks for it: in the test VM, /dev/snd/seq given the audio group and no rights for others for
// the time of the test, and `tonquill ports` run as nobody. It must name the sequencer and its
// group, not only list no devices.

#include "boardload/device_access.h"
#include "tests/cli_board/process.h"

#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* Sequencer = "/dev/snd/seq";

// The sequencer's owner and mode as they were, again at the end.
class SequencerForAudioOnly {
public:
    explicit SequencerForAudioOnly(gid_t audio) {
        ::stat(Sequencer, &before);
        changed = ::chown(Sequencer, 0, audio) == 0 && ::chmod(Sequencer, 0660) == 0;
    }
    ~SequencerForAudioOnly() {
        // Left to the audio group alone, the sequencer would fail the VM's tests after this one.
        EXPECT_EQ(::chown(Sequencer, before.st_uid, before.st_gid), 0) << "owner not restored";
        EXPECT_EQ(::chmod(Sequencer, before.st_mode & 07777), 0) << "mode not restored";
    }
    SequencerForAudioOnly(const SequencerForAudioOnly&) = delete;
    SequencerForAudioOnly& operator=(const SequencerForAudioOnly&) = delete;

    bool changed = false;

private:
    struct stat before {};
};

TEST(RefusedSequencer, PortsNamesTheSequencerAndItsGroup) {
    if (!std::filesystem::exists(Sequencer)) {
        GTEST_SKIP() << "no ALSA sequencer here";
    }
    if (const std::string why = tonquill::testing::whyNotAsNobody(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const group* audio = ::getgrnam("audio");
    if (audio == nullptr) {
        GTEST_SKIP() << "no audio group here";
    }
    const SequencerForAudioOnly forAudio(audio->gr_gid);
    ASSERT_TRUE(forAudio.changed);

    tonquill::testing::ProcessOptions options;
    options.environment = {"JACK_DEFAULT_SERVER=tonquill-no-server-here", "JACK_NO_START_SERVER=1"};
    const tonquill::testing::Finished run = tonquill::testing::run(
        tonquill::testing::asNobody(tonquill::testing::tonquill({"ports"})), options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Tonquill Loader: " + boardload::deniedAccessText({Sequencer, "audio"})),
              std::string::npos)
        << run.err;
}

} // namespace
