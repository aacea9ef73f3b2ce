// An Update on the console host as `tonquill upload --yes` runs it, against the simulated board
// at the speed of a MIDI cable in virtual time: the trail of addresses a download leaves in the
// log, and that its last address always comes before the text that ends the download.

#include "boardload/disk_files.h"
#include "boardload/loader_session.h"
#include "boardload/text_format.h"
#include "cli/console_view.h"
#include "sim/in_process_board.h"
#include "testing/upload_files.h"
#include "tests/cli/ctrl_c.h"
#include "tests/cli/memory_stream.h"

#include <gtest/gtest.h>
#include <thread>
namespace tonquill {
namespace {

using boardload::format;

constexpr std::uint32_t destination = 0x100000;
constexpr std::uint32_t packetWords = 128; // as the simulated board announces
constexpr std::uint32_t bankWords = 0x8000;
constexpr unsigned packets = bankWords / packetWords;

using test::MemoryStream;

std::string addressLine(std::uint32_t address) {
    return format("downloading into memory ...  (0x%08X)   ", address);
}

using test::pressCtrlC;

bool isAddressLine(const std::string& line) {
    return line.rfind("downloading into memory ...  (0x", 0) == 0;
}

class ConsoleUpload : public ::testing::Test {
protected:
    void start(sim::FaultPlan faults = {}) {
        bench.emplace(sim::InProcessOptions{.faults = std::move(faults),
                                            .midiSpeed = sim::LinkSpeed::midiCable()});
    }

    // Ctrl-C once the board has seen this many packets. The cancel request it makes comes from
    // a thread of the interrupt guard; virtual time waits for it, so that it falls into the same
    // wait every run.
    void interruptAtPacket(std::size_t packet) {
        ASSERT_TRUE(test::prepareCtrlC());
        bench->simulatedClock()->after(10'000, [this, packet] {
            if (bench->board().record().packets.size() >= packet) {
                pressCtrlC();
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (!bench->clock().wakeup().cancelRequested() &&
                       std::chrono::steady_clock::now() < limit) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            } else {
                interruptAtPacket(packet);
            }
        });
    }

    // Chooses the bank and its destination and runs the Update, as tonquill upload does.
    void upload() {
        ConsoleOptions options;
        options.goAhead = true;
        ConsoleView view({out.stream(), err.stream()}, std::move(options), bench->clock());
        boardload::LinkSystems systems = bench->systems(&view);
        boardload::DiskFileStore files;
        boardload::LoaderSession loader(systems, files, view);
        loader.start([&] { return loader.lookForDevices().selector; });
        loader.chooseFile(bank);
        view.startEcho(true);
        loader.chooseDestination(format("0x%X", destination));
        loader.update();
    }

    std::uint32_t wordsAccepted() {
        std::uint32_t words = 0;
        for (const sim::PacketRecord& packet : bench->board().record().packets) {
            words += packet.accepted ? packet.words : 0;
        }
        return words;
    }

    std::vector<std::string> addressLines() {
        std::vector<std::string> result;
        for (const std::string& line : out.lines()) {
            if (isAddressLine(line)) {
                result.push_back(line);
            }
        }
        return result;
    }

    // The line of stdout before the first one that begins with text.
    std::string lineBefore(const std::string& text) {
        const std::vector<std::string> lines = out.lines();
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].rfind(text, 0) == 0) {
                return lines[i - 1];
            }
        }
        return "(no line begins with " + text + ")";
    }

    boardload::testing::TempFolder folder;
    std::string bank = [this] {
        boardload::testing::Bytes bytes = boardload::testing::bankFile(0);
        bytes.resize(2 * bankWords, 0);
        return folder.write("long.TQB", bytes);
    }();
    std::optional<sim::InProcessBoard> bench;
    MemoryStream out;
    MemoryStream err;
};

TEST_F(ConsoleUpload, ADownloadLeavesATrailFromTheFirstToTheLastAddress) {
    start();
    upload();
    const std::vector<std::string> trail = addressLines();
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.front(), addressLine(destination + packetWords));
    EXPECT_EQ(trail.back(), addressLine(destination + bankWords));
    // About one a second of the half minute the cable takes, not one a packet.
    EXPECT_GT(trail.size(), 10u);
    EXPECT_LT(trail.size(), packets / 4);
    EXPECT_EQ(lineBefore("0x8000 words written into memory"), trail.back());
}

// How a download ends before its last packet: the text that says so follows the last address
// the board accepted, short of a packet the loader stopped waiting for.
struct Ending {
    const char* name;
    sim::FaultPlan faults;
    std::size_t interruptAt; // 0: no Ctrl-C
    const char* text;
    // A Ctrl-C ends the wait for the answer to a packet the board takes all the same.
    std::uint32_t unanswered = 0;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class ConsoleUploadEnding : public ConsoleUpload, public ::testing::WithParamInterface<Ending> {};

TEST_P(ConsoleUploadEnding, FollowsTheLastAddressReached) {
    start(GetParam().faults);
    if (GetParam().interruptAt != 0) {
        interruptAtPacket(GetParam().interruptAt);
    }
    upload();
    const std::uint32_t accepted = wordsAccepted();
    ASSERT_GT(accepted, 0u);
    ASSERT_LT(accepted, bankWords);
    EXPECT_EQ(lineBefore(GetParam().text),
              addressLine(destination + accepted - GetParam().unanswered))
        << accepted;
    EXPECT_LT(addressLines().size(), packets / 4);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ConsoleUploadEnding,
    ::testing::Values(
        Ending{"BoardFallsSilent",
               {.packetFaults = {{100, sim::Reply::silence(), 10}}},
               0,
               "{0x3180 words Elapsed time"},
        Ending{"BoardAborts",
               {.packetFaults = {{150, sim::Reply::withStatus(sim::Reply::StatusAbort), 1}}},
               0,
               "{0x4A80 words Elapsed time"},
        Ending{"CtrlC", {}, 120, "Update aborted by user: 0x", packetWords}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tonquill
