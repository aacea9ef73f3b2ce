// Files handed over as bytes, as a browser's page gets them from its file picker or a drop: the
// window shows, checks and uploads such a file exactly as it does the same file chosen from a
// disk. Each case runs both ways, each on a simulated board of its own in virtual time.

#include "boardload/disk_files.h"
#include "boardload/loader_dialog.h"
#include "boardload/memory_files.h"
#include "boardload/resources.h"
#include "boardload/text_format.h"
#include "sim/in_process_board.h"
#include "testing/scripted_host.h"
#include "testing/upload_files.h"
#include "testing/utc_time.h"

#include <gtest/gtest.h>
#include <utime.h>

namespace boardload::testing {
namespace {

// 2016-11-23 00:00 UTC, the files' modification time either way.
constexpr std::int64_t modificationTime = 1'479'859'200;

// What the user saw of a file chosen and uploaded, and what the board then holds.
struct Seen {
    std::string statusAfterChoice;
    std::string destinationAfterChoice;
    std::vector<std::string> statusTexts;
    std::vector<std::string> boxes; // caption: text
    std::vector<std::uint16_t> boardWords;
    std::vector<sim::ProgramSelection> selections;
    Outcome outcome = Outcome::Refused;

    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "status after the choice: " << seen.statusAfterChoice
         << "\ndestination: " << seen.destinationAfterChoice << "\nstatus texts:";
    for (const std::string& status : seen.statusTexts) {
        *out << "\n  " << status;
    }
    *out << "\nboxes:";
    for (const std::string& box : seen.boxes) {
        *out << "\n  " << box;
    }
    *out << "\n"
         << seen.boardWords.size() << " board words, " << seen.selections.size() << " selections";
}

// The window over a board of its own, reading its files from the store given.
class WindowOnBoard {
public:
    WindowOnBoard(FileStore& files, const sim::BoardConfig& board)
        : bench(sim::InProcessOptions{.config = board}, clock),
          window(bench.systems(&host), files) {
        host.open(window);
    }

    // Chooses the file by its name, from the file dialog or dropped, and presses Update.
    Seen chooseAndUpdate(const std::string& name, bool browse, std::size_t words) {
        if (browse) {
            host.answerNextFileDialog(name);
            host.click(IdBrowseButton);
        } else {
            host.drop({name});
        }
        Seen seen;
        seen.statusAfterChoice = host.controlText(IdStatusBox);
        seen.destinationAfterChoice = host.controlText(IdDestinationField);
        const std::size_t statusesBefore = host.texts(IdStatusBox).size();
        host.click(IdUpdateButton);
        clock.advance(10'000); // a selection after the upload is still on its way
        const std::vector<std::string>& statuses = host.texts(IdStatusBox);
        seen.statusTexts.assign(statuses.begin() + static_cast<std::ptrdiff_t>(statusesBefore),
                                statuses.end());
        for (const ScriptedHost::Box& box : host.boxes()) {
            seen.boxes.push_back(box.caption + ": " + box.text);
        }
        for (std::size_t i = 0; i < words; ++i) {
            seen.boardWords.push_back(bench.board().memory().wordAt(
                window.session().destinationAddress + static_cast<std::uint32_t>(i)));
        }
        seen.selections = bench.board().record().programSelections;
        seen.outcome = window.session().updateResult.value().outcome;
        return seen;
    }

    SimulatedClock clock;
    sim::InProcessBoard bench;
    ScriptedHost host;
    LoaderDialog window;
};

// A board taking firmware updates, firmware 1.05.
sim::BoardConfig firmwareBoard() {
    sim::BoardConfig config;
    config.device = 25;
    config.model = 35;
    return config;
}

TEST(MemoryFiles, AFileFromMemoryIsShownCheckedAndUploadedAsTheSameFileFromDisk) {
    ASSERT_TRUE(makeLocalTimeUtc());
    Bytes badFirmware = firmwareImage("V2.01", 0x300, false);
    struct Case {
        const char* what;
        std::string name;
        Bytes bytes;
        bool browse;
        Outcome outcome;
        sim::BoardConfig board = {};
    };
    const std::vector<Case> cases = {
        {"a preset, dropped", "my.TQP", presetFile(), false, Outcome::Written},
        {"a bank selecting a program, browsed", "sounds.TQB", bankSelectingBank9Program3(), true,
         Outcome::Written},
        {"a firmware image with a bad checksum, browsed", "fw.bin", badFirmware, true,
         Outcome::Written, firmwareBoard()},
        {"plain data of odd length, dropped at 0x0", "data.bin", plainData(0x101), false,
         Outcome::Refused},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder.write(c.name, c.bytes);
        utimbuf times{modificationTime, static_cast<std::time_t>(modificationTime)};
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
        DiskFileStore disk;
        WindowOnBoard fromDisk(disk, c.board);
        const Seen seenFromDisk =
            fromDisk.chooseAndUpdate(path, c.browse, (c.bytes.size() + 1) / 2);

        MemoryFileStore memory;
        memory.put(c.name, modificationTime, c.bytes);
        WindowOnBoard fromMemory(memory, c.board);
        const Seen seenFromMemory =
            fromMemory.chooseAndUpdate(c.name, c.browse, (c.bytes.size() + 1) / 2);

        EXPECT_EQ(seenFromDisk.outcome, c.outcome) << c.what;
        EXPECT_EQ(seenFromMemory, seenFromDisk) << c.what;
        EXPECT_EQ(fromMemory.host.controlText(IdFileNameLine), c.name) << c.what;
        EXPECT_EQ(seenFromMemory.statusAfterChoice,
                  format(text(Text::FileSize).c_str(), static_cast<unsigned>(c.bytes.size() / 2)) +
                      "Wednesday, November 23, 2016")
            << c.what;
    }
}

TEST(MemoryFiles, ANameTheStoreDoesNotHoldIsAFileThatIsNotThere) {
    MemoryFileStore memory;
    WindowOnBoard window(memory, {});
    const Seen seen = window.chooseAndUpdate("gone.TQB", false, 0);
    EXPECT_EQ(seen.statusAfterChoice, text(Text::FileProblem));
    EXPECT_EQ(seen.outcome, Outcome::Refused);
    EXPECT_TRUE(window.bench.board().record().packets.empty());
}

// The page hands over another file under the name of the one being uploaded: the upload goes on
// with the bytes it opened, and only the next choice shows the new file.
TEST(MemoryFiles, AFileHandedOverAgainDuringItsUploadLeavesTheUploadWhole) {
    const Bytes first = plainData(0x1000);
    MemoryFileStore memory;
    memory.put("data.bin", modificationTime, first);
    WindowOnBoard window(memory, {});
    window.host.drop({"data.bin"});
    window.host.setControlText(IdDestinationField, "0x8000");
    window.host.queueMessage(PendingMessage::Other,
                             [&] { memory.put("data.bin", modificationTime, plainData(0x10)); });
    window.host.click(IdUpdateButton);

    EXPECT_EQ(window.host.pendingMessages(), 0u) << "handed over while the upload ran";
    EXPECT_EQ(window.window.session().updateResult.value().outcome, Outcome::Written);
    for (std::uint32_t i = 0; i < first.size() / 2; ++i) {
        ASSERT_EQ(window.bench.board().memory().wordAt(0x8000 + i),
                  static_cast<std::uint16_t>(first[2 * i] | first[2 * i + 1] << 8))
            << "word " << i;
    }
    window.host.drop({"data.bin"});
    EXPECT_EQ(window.host.controlText(IdStatusBox),
              format(text(Text::FileSize).c_str(), 0x8u) +
                  formatLocalTime(modificationTime, "%A, %B %d, %Y"));
}

} // namespace
} // namespace boardload::testing
