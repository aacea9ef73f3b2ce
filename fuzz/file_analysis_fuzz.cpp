// The loader window's file analysis on an arbitrary file: choosing it (dropped on the window, or
// named at start-up: InspectChosenFile and RefreshFileState(2)), the destination check
// (RefreshFileState(1)), the checks before an update (CheckBeforeUpdate) and the bank selection
// after it (ComputePostUploadSelection). Whatever the file holds, no file but a firmware image may
// pass below 0x4000, a firmware update at 0 needs a board that takes one, an accepted destination
// is a sector start, and the selection word keeps its form.
//
// Input: the file, then the destination text, then a trailer of 6 bytes:
//   [text length] [flags] [board major] [board minor] [answers low] [answers high]
//   flags bit 0: the board takes firmware updates; bit 1: RAM chosen (else flash); bit 2: a
//   board was identified (else its version is -1); bit 3: the file was named at start-up (no
//   InspectChosenFile) instead of dropped. The answers are the message boxes' in order, 4 bits
//   each.

#include "boardload/disk_files.h"
#include "boardload/fileanalysis.h"
#include "boardload/flashmap.h"
#include "boardload/loader_dialog.h"
#include "fuzz/invariant.h"
#include "fuzz/memory_file.h"
#include "testing/quiet_devices.h"
#include "testing/scripted_host.h"

#include <array>
#include <string>

using namespace boardload;
using fuzz::require;

namespace {

constexpr std::size_t TrailerBytes = 6;
constexpr std::size_t MaxTextBytes = 24;

constexpr std::array<MessageResult, 7> Answers = {
    MessageResult::Ok,     MessageResult::Cancel, MessageResult::Abort, MessageResult::Retry,
    MessageResult::Ignore, MessageResult::Yes,    MessageResult::No};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, TrailerBytes> trailer{};
    std::size_t fileBytes = size;
    std::string destinationText;
    if (size >= TrailerBytes) {
        std::copy(data + size - TrailerBytes, data + size, trailer.begin());
        const std::size_t textBytes =
            std::min<std::size_t>({trailer[0], MaxTextBytes, size - TrailerBytes});
        fileBytes = size - TrailerBytes - textBytes;
        destinationText.assign(reinterpret_cast<const char*>(data) + fileBytes, textBytes);
    }
    const std::uint8_t flags = trailer[1];
    static fuzz::MemoryFile input;
    input.assign(data, fileBytes);

    SimulatedClock clock;
    testing::QuietMidi midi;
    testing::QuietSerial serial;
    testing::ScriptedHost host;
    LinkSystems systems{midi, serial, clock, &host};
    DiskFileStore files;
    LoaderDialog window(systems, files);
    LoaderSession& session = window.session();
    const bool fromCommandLine = flags & 8;
    if (fromCommandLine) {
        // The window's initialisation examines a file named at start-up.
        session.filePath = input.path();
    }
    host.open(window);
    for (unsigned shift = 0; shift < 16; shift += 4) {
        const unsigned answer = (trailer[4] | trailer[5] << 8) >> shift & 0xF;
        host.answerNext(Answers[answer % Answers.size()]);
    }

    session.board.firmwareUpdateAllowed = flags & 1;
    session.chooseMemoryType(flags & 2 ? 0 : 1);
    if (flags & 4) {
        session.board.boardFwMajor = trailer[2];
        session.board.boardFwMinor = trailer[3];
    }
    if (!fromCommandLine) {
        window.OnFilesDropped({input.path()});
    }

    session.chooseDestination(destinationText);
    const std::uint32_t before = session.destinationAddress;
    if (session.RefreshFileState(LoaderSession::validateDestination)) {
        require(sectorStart(session.destinationAddress, session.memoryTypeIndex) ==
                session.destinationAddress);
    } else {
        require(session.destinationAddress == before);
    }

    const std::unique_ptr<File> opened = files.open(input.path(), ShareMode::DenyNone);
    require(opened != nullptr);
    File& file = *opened;
    const bool firmware = isFirmwareImage(file);
    const bool goAhead = session.CheckBeforeUpdate();
    if (goAhead && !firmware) {
        require(session.destinationAddress >= lowestDataAddress);
    }
    if (goAhead && firmware && session.destinationAddress == 0) {
        require(session.board.firmwareUpdateAllowed && session.firmwareUpdatePending);
    }
    if (session.firmwareUpdatePending) {
        require(goAhead && firmware && session.destinationAddress == 0);
    }

    const std::uint16_t selection = ComputePostUploadSelection(file);
    require(selection == 0 || (selection & 0x8080) == 0x8000);
    std::array<std::uint8_t, 16> head{};
    const std::size_t headBytes = std::min(head.size(), fileBytes);
    require(file.read(head.data(), headBytes) == headBytes &&
            std::equal(head.begin(), head.begin() + headBytes, data));
    return 0;
}
