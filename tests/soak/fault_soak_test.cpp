// Hundreds of uploads through the loader window against the simulated board, each with a board,
// a file and a fault plan drawn at random, under the simulated clock. Every run is held against
// what the board did: the result line, the packets and their answers, the words in the board's
// memory, the bank selection, how long each wait lasted, and a window and link left idle.
//
// The seed is fixed, so a run is the same every time. TONQUILL_SOAK_RUNS sets the number of
// uploads per link kind, TONQUILL_SOAK_SEED the seed of the first one; a failing run prints the
// values that repeat it alone.

#include "boardload/disk_files.h"
#include "boardload/loader_dialog.h"
#include "boardload/text_format.h"
#include "sim/in_process_board.h"
#include "testing/scripted_host.h"
#include "testing/upload_files.h"
#include "tests/soak/expectation.h"
#include "tests/soak/scenario.h"
#include "tests/soak/send_log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#ifdef _WIN32
#include <windows.h>
#endif

namespace soak {
namespace {

using namespace boardload;
using boardload::testing::ScriptedHost;
using boardload::testing::TempFolder;

// Upload i of a test draws its scenario from the first seed plus i, so one failing upload can be
// repeated without those before it.
constexpr std::uint64_t defaultSeed = 20261222;
constexpr unsigned defaultRuns = 250;
// What one wait may overrun its deadline by: the clock counts whole milliseconds, a serial
// read takes one more.
constexpr std::uint64_t overrunMicros = 2500;

// The whole text must be a decimal number: "12" gives 12, while "12x", an empty text or an unset
// variable gives the fallback. A plain 0 is taken as it is, and as the number of runs it means no
// upload at all.
std::uint64_t numberFromEnvironment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return *end == '\0' ? value : fallback;
}

// Files, ports and folders this process holds open (on Windows: its handles of any kind).
std::size_t openDescriptors() {
#ifdef _WIN32
    DWORD handles = 0;
    // A count that cannot be had is 0. If that happens both before and after a run, the two still
    // compare equal and the check says nothing.
    return GetProcessHandleCount(GetCurrentProcess(), &handles) != 0 ? handles : 0;
#else
    std::error_code error;
    // The iterator's own descriptor is among the entries. It is there in both counts, so it
    // cancels out when they are compared.
    std::filesystem::directory_iterator entries("/proc/self/fd", error);
    return error ? 0 : static_cast<std::size_t>(std::distance(entries, {}));
#endif
}

// A scripted host that notes when the status box last changed: the result line is the last
// thing a transfer shows.
class TimedHost final : public ScriptedHost {
public:
    explicit TimedHost(SimulatedClock& simulatedClock) : clock(simulatedClock) {}
    // Stamps the time before handing the text on. The stamp of the last change becomes the end of
    // the transfer, from which the waits are measured.
    void setControlText(int id, const std::string& text) override {
        if (id == IdStatusBox) {
            lastStatusMicros = clock.nowMicros();
        }
        ScriptedHost::setControlText(id, text);
    }
    std::uint64_t lastStatusMicros = 0;

private:
    SimulatedClock& clock;
};

// What the window and the board had done when the user's Escape was taken.
struct EscapeSnapshot {
    // Stays false when the transfer ends before the queued Escape is reached; the run is then
    // judged like one without an Escape.
    bool taken = false;
    bool downloadStarted = false;
    // Packets the loader could count as written at that moment. In the short form, which brings no
    // status back, each packet sent counts.
    std::uint32_t acceptedPackets = 0;
};

// The values are placed by position, so their order must follow the fields of PacketSending.
PacketSending asSending(const sim::PacketRecord& record) {
    return {record.packet, record.sending, record.address,
            record.words,  record.status,  record.accepted};
}

std::string describe(const PacketSending& p) {
    // The text of the inner format call is a temporary that lives until the whole return
    // expression is done, so its c_str() is still valid while the outer call reads it.
    return format("packet %u sending %u at 0x%X, %u words, %s%s", p.packet, p.sending, p.address,
                  p.words, p.status ? format("status %02X", *p.status).c_str() : "no status",
                  p.accepted ? ", accepted" : "");
}

// One upload from drawing to verdict. What must happen is worked out from the scenario before
// anything runs; upload() then drives the window as a user would, and check() compares the window,
// the message log and the board's record with it. upload() has to come first, because check() and
// ending() read what it leaves behind.
class SoakRun {
public:
    explicit SoakRun(const Scenario& drawn) : scenario(drawn), expected(expect(drawn)) {
        sim::InProcessOptions options;
        options.config = scenario.board;
        options.faults = scenario.faults;
        options.midiSpeed = scenario.midiSpeed;
        options.serialAtLineRate = scenario.serialAtLineRate;
        bench = std::make_unique<sim::InProcessBoard>(options, clock);
        // The window gets the logging wrappers in place of the bench's own MIDI and serial
        // systems, so the log has the time of each message that checkWaits() needs.
        midi = std::make_unique<LoggingMidi>(bench->midi(), log);
        serial = std::make_unique<LoggingSerial>(bench->serial(), log);
    }

    void upload() {
        LinkSystems systems{*midi, *serial, clock, &host};
        window = std::make_unique<LoaderDialog>(systems, files);
        host.open(*window);
        if (scenario.link == LinkKind::Serial) {
            host.click(IdSerialRadio);
        }
        window->session().SetDataPacketSize(scenario.dataPacketSize);
        if (scenario.chooseRam) {
            host.choose(IdMemoryTypeCombo, 0);
        }
        // Answers and key presses are queued ahead, because the click on Update runs the whole
        // transfer before it returns and leaves the test no chance to step in.
        if (expected.flashQuestion && scenario.keepRam) {
            host.answerNext(MessageResult::No);
        }
        host.drop({folder.write(scenario.file.name, scenario.file.bytes)});
        if (scenario.file.typedDestination) {
            host.type(IdDestinationField, format("0x%x", *scenario.file.typedDestination));
        }
        // The Escape is the message at the drawn place in the queue: for 3, two other messages go
        // first and the third is the Escape. Its callback takes the snapshot at the moment the
        // loader takes the message, not when it is queued here.
        if (scenario.escapeAtPoll) {
            for (unsigned i = 1; i < *scenario.escapeAtPoll; ++i) {
                host.queueMessage(PendingMessage::Other);
            }
            host.queueMessage(PendingMessage::EscapeKey, [this] { noteEscape(); });
        }

        BoardIdentity identity;
        identity.code = scenario.board.code;
        identity.device = scenario.board.device;
        identity.model = scenario.board.model;
        log.setBoard(identity, expected.shortForm);
        // The checks are about the update alone, so anything logged while the window was set up is
        // dropped. The board's record is not cleared, hence the identity count kept as a starting
        // point.
        log.clear();
        identityRequestsBefore = record().identityRequests;
        startMicros = clock.nowMicros();
        host.click(IdUpdateButton);
        // The transfer ends with its last status text, not with the return of the click. The time
        // between the two is what closing the link took, and it has a limit of its own in
        // checkWaits().
        endMicros = host.lastStatusMicros;
        closedMicros = clock.nowMicros();
        // What is still on its way (a bank selection, short-form packets on a slow cable) arrives.
        for (int i = 0; i < 1000 && clock.hasPendingEvents(); ++i) {
            // At most 1000 steps of 100 ms, that is 100 s of simulated time, so a board that kept
            // scheduling events could not hang the test. The closing time is already taken and
            // does not include this.
            clock.advance(100'000);
        }
    }

    // How the run ended, for the tally.
    std::string ending() const {
        // The Escape comes first, because the expected ending is the one the run would have had
        // without it.
        if (escape.taken) {
            return "aborted by the user";
        }
        switch (expected.ending) {
        case Ending::EmptyFile:
            return "empty file";
        case Ending::NoIdentity:
            return "no identity";
        case Ending::EraseFailed:
            return "erase failed";
        case Ending::PacketFailed:
            return "packet failed";
        case Ending::Written:
            break;
        }
        return "written";
    }

    // The checks do not stop one another: the one ASSERT, in checkMemory(), leaves just that
    // method, so a failing run reports all that went wrong.
    void check() {
        checkResult();
        checkPackets();
        checkMemory();
        checkBankSelection();
        checkWaits();
        checkWindowAndLink();
    }

private:
    const sim::BoardRecord& record() const { return bench->board().record(); }

    void noteEscape() {
        escape.taken = true;
        // The log tells whether the download had begun. For the short form it also gives the
        // count, since no answer tells the loader which packets arrived.
        for (const SentMessage& m : log.messages()) {
            if (m.kind == SentKind::DataPacket || m.kind == SentKind::ShortDataPacket) {
                escape.downloadStarted = true;
                escape.acceptedPackets += m.kind == SentKind::ShortDataPacket ? 1 : 0;
            }
        }
        // With answers, the board's record decides: a refused sending adds nothing, and its
        // accepted repeat adds one.
        if (!expected.shortForm) {
            for (const sim::PacketRecord& packet : record().packets) {
                escape.acceptedPackets += packet.accepted ? 1 : 0;
            }
        }
    }

    std::string expectedResult() const {
        if (!escape.taken) {
            return expected.result;
        }
        // The last packet may reach past the end of the file, so the product is capped. With
        // packets of 128 words and a file of 300, three accepted packets give 384, and 300 are
        // reported.
        const std::uint32_t written =
            std::min(expected.words, escape.acceptedPackets * expected.packetSize);
        return abortedResult(scenario, expected, escape.downloadStarted, written);
    }

    void checkResult() {
        const std::string want = expectedResult();
        const std::string shown = host.controlText(IdStatusBox);
        EXPECT_TRUE(matchesResult(shown, want))
            << "shown:    " << shown << "\nexpected: " << readable(want);

        std::vector<std::string> boxes;
        if (expected.flashQuestion) {
            boxes.push_back("This product was registered with flash memory.\nSwitch to flash "
                            "memory ?");
        }
        if (escape.taken) {
            boxes.push_back("Abort update process ?");
        }
        std::vector<std::string> shownBoxes;
        for (const auto& box : host.boxes()) {
            shownBoxes.push_back(box.text);
        }
        // Compares the full list, so a box that should not have appeared, or one out of order,
        // fails as well as a missing one.
        EXPECT_EQ(shownBoxes, boxes);
    }

    void checkPackets() {
        const auto& packets = record().packets;
        std::vector<PacketSending> got;
        for (const auto& packet : packets) {
            got.push_back(asSending(packet));
        }
        const std::vector<PacketSending>& want = expected.packets;
        // An Escape may cut the transfer anywhere, so fewer sendings are fine here. Those that
        // were made must still match the expected ones from the start, which the loop below
        // checks.
        if (escape.taken) {
            EXPECT_LE(got.size(), want.size()) << "an aborted transfer sends no more";
        } else if (expected.ending == Ending::PacketFailed || expected.ending == Ending::Written) {
            EXPECT_EQ(got.size(), want.size());
        } else {
            EXPECT_TRUE(got.empty()) << "no packet without a transfer";
        }
        for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
            // Stops at the first difference; after one sending has gone astray, the later ones
            // would mostly repeat the same news.
            if (!(got[i] == want[i])) {
                ADD_FAILURE() << "sending " << i << " was " << describe(got[i]) << ", expected "
                              << describe(want[i]);
                break;
            }
        }

        const unsigned identities = record().identityRequests - identityRequestsBefore;
        // A board that stays silent is asked once too. An empty file ends the update before any
        // request goes out.
        EXPECT_EQ(identities, expected.ending == Ending::EmptyFile ? 0u : 1u);
        const auto& erasures = record().erasures;
        if (!expected.erases || expected.ending == Ending::EmptyFile || !expected.identified) {
            EXPECT_TRUE(erasures.empty());
        } else if (escape.taken) {
            EXPECT_LE(erasures.size(), expected.eraseSendings);
        } else {
            EXPECT_EQ(erasures.size(), expected.eraseSendings);
        }
        for (const sim::EraseRecord& erase : erasures) {
            // A repeated erase command must ask for the same full range as the first one.
            EXPECT_EQ(erase.address, expected.base);
            EXPECT_EQ(erase.length, expected.words);
        }
        // The streamed part is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(record().ignored.empty()) << "the board ignored: " << record().ignored.front();
    }

    // The board holds exactly the packets it accepted, each with the file's words; after a
    // transfer that went through, that is the whole file.
    void checkMemory() {
        std::map<std::uint32_t, std::uint16_t> want;
        for (const sim::PacketRecord& packet : record().packets) {
            // A refused packet has no pass through the loop and leaves no words in the expected
            // memory.
            for (std::uint32_t i = 0; packet.accepted && i < packet.words; ++i) {
                // With the base at 0x8000, word 1 of a packet at 0x8080 is word 129 of the file.
                // An address below the base wraps round to a huge index, which the next check
                // catches too.
                const std::size_t index = packet.address - expected.base + i;
                ASSERT_LT(index, expected.paddedWords.size()) << "a packet beyond the file";
                want[packet.address + i] = expected.paddedWords[index];
            }
        }
        if (expected.ending == Ending::Written && !escape.taken) {
            // The map holds one entry an address, so a packet accepted twice does not raise the
            // count.
            EXPECT_EQ(want.size(), expected.paddedWords.size()) << "the whole file went in";
        }
        const auto& held = bench->board().memory().writtenWords();
        if (held == want) {
            return;
        }
        // Both maps are sorted by address, so walking them side by side finds the lowest place
        // where they part.
        auto h = held.begin();
        auto w = want.begin();
        while (h != held.end() && w != want.end() && *h == *w) {
            ++h;
            ++w;
        }
        ADD_FAILURE() << "the board holds " << held.size() << " words, expected " << want.size()
                      << "; first difference at "
                      << format("0x%X", h != held.end() ? h->first : w->first);
    }

    void checkBankSelection() {
        std::vector<sim::ProgramSelection> want;
        // The selection goes to channels 0 to 15 in that order, and only after the whole file is
        // in. In all other cases the list stays empty, so a selection sent after a failure or an
        // Escape is an error.
        if (expected.ending == Ending::Written && !escape.taken && scenario.file.selection) {
            for (unsigned channel = 0; channel < 16; ++channel) {
                want.push_back(
                    {channel, scenario.file.selection->bank, scenario.file.selection->program});
            }
        }
        EXPECT_EQ(record().programSelections, want);
    }

    // The longest the loader may wait after this message before it sends the next one, and of
    // how many waits that time is made.
    struct WaitBound {
        std::uint64_t ms = 0;
        std::uint64_t waits = 0;
        // Each wait may overrun once, so the allowance grows with their number: 400 ms in one wait
        // gives 402,500 microseconds.
        std::uint64_t allowedMicros() const { return ms * 1000 + waits * overrunMicros; }
    };

    WaitBound longestWait(const SentMessage& message, const SentMessage* next) const {
        // The pause of 200 ms falls before the first packet, so it adds to whichever message
        // precedes that one: the erase command, or the identity request when nothing is erased.
        const bool packetFollows = next != nullptr && (next->kind == SentKind::DataPacket ||
                                                       next->kind == SentKind::ShortDataPacket);
        // The pause before the first packet.
        const WaitBound pause = packetFollows ? WaitBound{200, 1} : WaitBound{};
        switch (message.kind) {
        case SentKind::BaudSwapRequest:
            // A board that agreed to the speed change costs a second, longer wait on top of the
            // 200 ms for its answer.
            return record().baudSwapsAgreed != 0 ? WaitBound{2200, 2} : WaitBound{200, 1};
        case SentKind::IdentityRequest:
            // Followed directly by a packet, this comes to 600 ms in two waits, or 605,000
            // microseconds with the overruns.
            return {400 + pause.ms, 1 + pause.waits};
        case SentKind::EraseCommand:
            // The erase answer is awaited in one wait a sector, so the overrun is granted for each
            // sector.
            return {expected.eraseWaitMs + pause.ms, expected.sectors + pause.waits};
        case SentKind::DataPacket:
            return {expected.packetWaitMs, 1};
        default:
            // Nothing is awaited after the other messages, short-form packets among them, so they
            // get no more than one overrun.
            return {0, 1};
        }
    }

    // How long the last wait must have lasted: a wait that heard nothing it could take runs to
    // its deadline.
    std::uint64_t shortestLastWaitMs() const {
        // An Escape may break off a wait at any point, so no least time can be asked for.
        if (escape.taken) {
            return 0;
        }
        switch (expected.ending) {
        case Ending::NoIdentity:
            return 400;
        case Ending::EraseFailed: {
            // An erase answer ends the wait if it carries a status and comes in time; without a
            // reply fault, status 5 is assumed. For example, 3 sectors at 500 ms and a delay of
            // 1000 ms answer after 2500 ms. A silent or late board leaves the loader waiting to
            // the deadline.
            const bool heard =
                scenario.faults.eraseReply.value_or(sim::Reply::withStatus(5)).kind ==
                    sim::Reply::Kind::Status &&
                expected.sectors * scenario.board.eraseMillisPerSector +
                        scenario.faults.slowEraseMillis <
                    expected.eraseWaitMs;
            return heard ? 0 : expected.eraseWaitMs;
        }
        case Ending::PacketFailed: {
            const PacketSending& last = expected.packets.back();
            // A status from StatusAck to StatusAbort ends the wait at once. Silence or any other
            // status byte does not, so the wait must then run its full time.
            const bool known = last.status && *last.status >= sim::Reply::StatusAck &&
                               *last.status <= sim::Reply::StatusAbort;
            return known ? 0 : expected.packetWaitMs;
        }
        default:
            return 0;
        }
    }

    void checkWaits() {
        const auto& sent = log.messages();
        for (const SentMessage& message : sent) {
            // The result line is the last word: a message sent after it would mean that the
            // transfer went on behind a finished display.
            EXPECT_LE(message.micros, endMicros) << kindName(message.kind) << " after the result";
            EXPECT_NE(message.kind, SentKind::Other);
            EXPECT_NE(message.kind, SentKind::PostIdentifyNotice);
        }
        if (sent.empty()) {
            EXPECT_LE(endMicros - startMicros, overrunMicros) << "no wait without a message";
            return;
        }
        EXPECT_LE(sent.front().micros - startMicros, overrunMicros) << "a wait before sending";
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const SentMessage* next = i + 1 < sent.size() ? &sent[i + 1] : nullptr;
            // The last message has no successor, so its wait runs up to the result line.
            const std::uint64_t until = next != nullptr ? next->micros : endMicros;
            const std::uint64_t waited = until - sent[i].micros;
            const std::uint64_t allowed = longestWait(sent[i], next).allowedMicros();
            if (waited > allowed) {
                ADD_FAILURE() << "after the " << kindName(sent[i].kind) << " (message " << i
                              << ") the loader waited " << waited / 1000 << " ms, at most "
                              << allowed / 1000 << " ms allowed";
                return;
            }
        }
        const std::uint64_t lastWait = endMicros - sent.back().micros;
        // One millisecond of slack: a deadline counted in whole milliseconds from a moment inside
        // one can come up to that much early.
        EXPECT_GE(lastWait + 1000, shortestLastWaitMs() * 1000)
            << "the last wait gave up before its deadline";
        // Closing a serial port lets the written bytes leave first, at the line's pace.
        std::uint64_t draining = 0;
        if (scenario.serialAtLineRate) {
            for (const SentMessage& message : sent) {
                // At 3840 bytes a second, 384 bytes take 100,000 microseconds. Counting all
                // messages sent gives an upper limit, as the earlier ones may have left long
                // before the port closes.
                draining += message.bytes.size() * 1'000'000 / 3840;
            }
        }
        EXPECT_LE(closedMicros - endMicros, overrunMicros + draining)
            << "closing the link took its time";
    }

    void checkWindowAndLink() {
        // However the run ended, link and buffers must be released and the buttons back, so that
        // another update could start.
        EXPECT_FALSE(window->session().link.isOpen());
        EXPECT_FALSE(window->session().link.hasSysExBuffers());
        EXPECT_TRUE(host.isControlEnabled(IdUpdateButton));
        EXPECT_TRUE(host.isControlShown(IdBrowseButton));
        EXPECT_FALSE(host.isControlShown(IdProgressBar));
        EXPECT_EQ(window->session().destinationAddress, scenario.file.destination);
        if (expected.ending == Ending::Written && !escape.taken) {
            EXPECT_EQ(host.comboSelection(IdMemoryTypeCombo), expected.memoryType);
        }
    }

    Scenario scenario;
    Expectation expected;
    // Members are built in this order and destroyed in reverse. The clock stands before the bench,
    // the log and the host, which are all built on it.
    SimulatedClock clock;
    std::unique_ptr<sim::InProcessBoard> bench;
    SendLog log{clock};
    std::unique_ptr<LoggingMidi> midi;
    std::unique_ptr<LoggingSerial> serial;
    TimedHost host{clock};
    TempFolder folder;
    DiskFileStore files;
    // Declared after the systems, the host and the file store it works with, so that it is
    // destroyed before them.
    std::unique_ptr<LoaderDialog> window;
    EscapeSnapshot escape;
    unsigned identityRequestsBefore = 0;
    std::uint64_t startMicros = 0;
    std::uint64_t endMicros = 0;
    std::uint64_t closedMicros = 0;
};

void soak(LinkKind link, const char* testName) {
    const std::uint64_t firstSeed = numberFromEnvironment("TONQUILL_SOAK_SEED", defaultSeed);
    const std::uint64_t runs = numberFromEnvironment("TONQUILL_SOAK_RUNS", defaultRuns);
    std::map<std::string, unsigned> tally;
    for (std::uint64_t i = 0; i < runs; ++i) {
        const Scenario scenario = randomScenario(firstSeed + i, link);
        // Attached to each failure inside this pass of the loop, so the report names the scenario
        // and the command that repeats it.
        SCOPED_TRACE(scenario.describe() + format("\nrepeat alone: TONQUILL_SOAK_SEED=%llu "
                                                  "TONQUILL_SOAK_RUNS=1 --gtest_filter=%s",
                                                  static_cast<unsigned long long>(scenario.seed),
                                                  testName));
        const std::size_t descriptorsBefore = openDescriptors();
        {
            // The inner block destroys the run, with its window, board and folder, before the
            // descriptors are counted again; otherwise what it still holds would look like a leak.
            SoakRun run(scenario);
            run.upload();
            run.check();
            ++tally[run.ending()];
        }
        EXPECT_EQ(openDescriptors(), descriptorsBefore) << "a file or port left open";
        // A failed check does not leave this function by itself, so the loop has to ask.
        if (::testing::Test::HasFailure()) {
            return; // one failing run tells enough
        }
    }
    std::string summary;
    for (const auto& [ending, count] : tally) {
        // Joins the tally in the order of the names, for example "3 empty file, 240 written".
        summary += format("%s%u %s", summary.empty() ? "" : ", ", count, ending.c_str());
    }
    std::printf("%llu uploads: %s\n", static_cast<unsigned long long>(runs), summary.c_str());
}

TEST(FaultSoak, MidiUploads) {
    // The name goes into the printed filter, so it must be kept the same as the test's own name.
    soak(LinkKind::Midi, "FaultSoak.MidiUploads");
}

TEST(FaultSoak, SerialUploads) {
    soak(LinkKind::Serial, "FaultSoak.SerialUploads");
}

} // namespace
} // namespace soak
