// Several boards' sessions side by side in one process, each on its own simulated board (a USB
// board's speed, in real time) and thread, as `tonquill upload --all` runs them; the tsan preset
// runs these under ThreadSanitizer.

#include "cli/batch_upload.h"
#include "cli/board_upload.h"
#include "testing/upload_files.h"
#include "tests/cli/ctrl_c.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace tonquill {
namespace {

using boardload::testing::Bytes;
using boardload::testing::TempFolder;

class BatchUpload : public ::testing::Test {
protected:
    // Boards simulated in this process, each of its own.
    std::vector<BatchBoard> simulatedBoards(std::size_t count) {
        options.link.simulated = true;
        options.link.simBoardWords = "link=usb";
        options.yes = true;
        options.json = true; // nothing but the objects at the end
        std::vector<BatchBoard> boards;
        for (std::size_t i = 0; i < count; ++i) {
            boards.push_back({"board " + std::to_string(i + 1), options.link, {}});
        }
        return boards;
    }
    std::string bankOf(std::size_t size) {
        Bytes bytes = boardload::testing::bankFile(0x80000);
        bytes.resize(size, 0xA5);
        return folder.write("bank.TQB", bytes);
    }
    // `tonquill upload PATH`'s on each board.
    static BoardUpload uploadOf(const std::string& path) {
        UploadRequest request;
        request.path = path;
        return [request](BoardSession& session) { return uploadToBoard(session, request); };
    }

    BoardCommandOptions options;
    TempFolder folder;
};

TEST_F(BatchUpload, EveryBoardIsWrittenWhileTheOthersAre) {
    const std::vector<BatchBoard> boards = simulatedBoards(4);
    EXPECT_EQ(uploadToEach(options, boards, uploadOf(bankOf(0x4000))), ExitOk);
}

TEST_F(BatchUpload, OneCtrlCStopsEveryBoard) {
    const std::vector<BatchBoard> boards = simulatedBoards(3);
    ASSERT_TRUE(test::prepareCtrlC());
    // Long enough for the signal to find every board at work, whichever step it is at.
    std::thread interrupter([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        test::pressCtrlC();
    });
    const int code = uploadToEach(options, boards, uploadOf(bankOf(0x200000)));
    interrupter.join();
    EXPECT_EQ(code, ExitAborted);
}

} // namespace
} // namespace tonquill
