// The board's side of every exchange, byte for byte, on virtual time.

#include "testing/sim_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace simtest;
using boardload::StatusAbort;
using boardload::StatusAck;
using boardload::StatusNack;
using sim::BoardConfig;
using sim::FaultPlan;
using sim::Reply;
using testing::ElementsAre;
using testing::IsEmpty;

// The fixture takes messages as Bytes, so the protocol's constant array is copied into one.
const Bytes IdentityRequest(boardload::IdentityRequest.begin(), boardload::IdentityRequest.end());

// The version goes out highest byte first, so 0x322E3031 is read as '2' '.' '0' '1' at offsets 12
// to 15. The code is the one field that changes on its way, for example 0xBF to 0x7F.
TEST(SimBoardIdentity, ReplyCarriesTheConfiguredValuesWithTheCodeInWireForm) {
    struct Case {
        std::uint8_t code;
        std::uint8_t wire;
    };
    for (const Case c : {Case{0x87, 0x47}, Case{0x05, 0x05}, Case{0xBF, 0x7F}}) {
        DirectBoard direct({.code = c.code, .device = 25, .model = 36, .version = 0x322E3031});
        EXPECT_THAT(direct.exchange(IdentityRequest),
                    ElementsAre(Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x20, 0x00, 0x00, c.wire,
                                      25, 36, '2', '.', '0', '1', 0xF7}));
    }
}

// identityReplies is the number of requests that get an answer before the board falls silent: with
// 1, the first of three is answered. The record counts the unanswered requests too.
TEST(SimBoardIdentity, NoReplyWhenThePlanSaysSoButTheRequestIsRecorded) {
    struct Case {
        const char* name;
        FaultPlan faults;
        std::vector<bool> answered; // to each request in turn
    };
    for (const Case& c :
         {Case{"never", FaultPlan{.noIdentityReply = true}, {false, false}},
          Case{"the first only", FaultPlan{.identityReplies = 1}, {true, false, false}},
          Case{"none of them", FaultPlan{.identityReplies = 0}, {false}}}) {
        DirectBoard direct({}, c.faults);
        std::vector<bool> answered;
        for (std::size_t i = 0; i < c.answered.size(); ++i) {
            answered.push_back(!direct.exchange(IdentityRequest).empty());
        }
        EXPECT_EQ(answered, c.answered) << c.name;
        EXPECT_EQ(direct.board.record().identityRequests, c.answered.size()) << c.name;
    }
}

// The four characters become the four bytes of the number, first character highest: '1' '.' '0'
// '5' gives 0x312E3035. Text of three or five characters is refused, and so is a character with
// its top bit set.
TEST(SimBoardIdentity, VersionTextParsing) {
    std::uint32_t version = 0;
    ASSERT_TRUE(sim::versionFromText("1.05", version));
    EXPECT_EQ(version, 0x312E3035u);
    EXPECT_FALSE(sim::versionFromText("1.5", version));
    EXPECT_FALSE(sim::versionFromText("10.05", version));
    EXPECT_FALSE(sim::versionFromText("1.0\xB5", version));
}

TEST(SimBoardErase, AnswersAfterTheSectorsTouchedAndClearsThem) {
    DirectBoard direct({.eraseMillisPerSector = 100});
    direct.board.memory().write(0x3FFF, 0x1111);  // outside: the sector before
    direct.board.memory().write(0x4000, 0x2222);  // inside
    direct.board.memory().write(0x15FFF, 0x3333); // inside: last word of the last large sector
    direct.board.memory().write(0x18000, 0x4444); // outside: the sector after
    // [0x4000, 0x14000) touches four small sectors and two large ones.
    const Bytes erase = eraseCommand(direct.identity, 0x4000, 0x10000);
    // The message is handed to the line directly, and the clock is moved by hand afterwards, so
    // that the time of the answer can be measured.
    direct.line.receive(erase.data(), erase.size());
    const std::uint64_t sent = direct.clock.nowMicros();
    // Two seconds are well past the expected answer; the size check below must come before the
    // indexing.
    direct.clock.advance(2'000'000);
    ASSERT_EQ(direct.output.sent.size(), 1u);
    EXPECT_EQ(direct.output.sent[0].bytes, answerBytes(direct.identity, StatusAck));
    // Six sectors at 100 ms each make 600 ms.
    EXPECT_EQ(direct.output.sent[0].atMicros - sent, 600'000u);
    EXPECT_EQ(direct.board.record().erasures.at(0).sectors, 6u);
    EXPECT_EQ(direct.board.memory().wordAt(0x3FFF), 0x1111);
    EXPECT_FALSE(direct.board.memory().isWritten(0x4000));
    // 0x15FFF lies beyond the requested end, 0x14000, but whole sectors are erased, so it is
    // cleared as well.
    EXPECT_FALSE(direct.board.memory().isWritten(0x15FFF));
    EXPECT_EQ(direct.board.memory().wordAt(0x18000), 0x4444);
}

TEST(SimBoardErase, BadChecksumIsRefusedWithNack) {
    DirectBoard direct;
    Bytes erase = eraseCommand(direct.identity, 0x4000, 0x100);
    // The checksum is the byte before the closing 0xF7. Flipping one bit there leaves the rest of
    // the command valid.
    erase[erase.size() - 2] ^= 0x01;
    EXPECT_THAT(direct.exchange(erase), ElementsAre(answerBytes(direct.identity, StatusNack)));
    EXPECT_THAT(direct.board.record().erasures, IsEmpty());
}

TEST(SimBoardErase, MessagesDuringTheErasureAreNotHeard) {
    DirectBoard direct({.eraseMillisPerSector = 1000});
    const Bytes erase = eraseCommand(direct.identity, 0x8000, 0x8000);
    direct.line.receive(erase.data(), erase.size());
    // The clock has not moved since the erase command, so the board is still busy. The request is
    // dropped and not kept for later: after two seconds the erase's answer is the only output.
    direct.line.receive(IdentityRequest.data(), IdentityRequest.size());
    direct.clock.advance(2'000'000);
    EXPECT_THAT(direct.output.take(), ElementsAre(answerBytes(direct.identity, StatusAck)));
}

// Code 0x00 makes it a RAM board: the erase gets its acknowledgement, but the word at 0x100,
// inside the range, keeps its value.
TEST(SimBoardErase, RamBoardAnswersAtOnceAndErasesNothing) {
    DirectBoard direct({.code = 0x00});
    direct.board.memory().write(0x100, 0x1234);
    EXPECT_THAT(direct.exchange(eraseCommand(direct.identity, 0x100, 0x10)),
                ElementsAre(answerBytes(direct.identity, StatusAck)));
    EXPECT_EQ(direct.board.memory().wordAt(0x100), 0x1234);
}

// One transfer: an erase of 3 x 4 words at 0x8000 and its three packets, with the statuses the
// board answers to each sending.
struct FaultCase {
    const char* name;
    FaultPlan faults;
    // 'E' the erase, '1'..'3' a sending of that packet.
    const char* script;
    // One entry for each character of the script; an empty optional stands for silence.
    std::vector<std::optional<std::uint8_t>> answers;
    unsigned packetsAccepted;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class SimBoardFaults : public testing::TestWithParam<FaultCase> {};

// Plays the script one character at a time on a single board, so each answer depends on what was
// sent before. Afterwards the board's own record must agree on how many sendings were accepted.
TEST_P(SimBoardFaults, EachSendingGetsTheAnswerThePlanSays) {
    const FaultCase& c = GetParam();
    DirectBoard direct({}, c.faults);
    const std::uint32_t base = 0x8000;
    std::vector<std::optional<std::uint8_t>> answers;
    for (const char* step = c.script; *step != 0; ++step) {
        // The erase covers 12 words, and packet n starts at base + 4 * (n - 1): '3' gives 0x8008,
        // while '4' gives 0x800C, just past the erased range. Each packet counts from its own
        // start value, 0x100, 0x200 and so on, so no two carry the same data.
        const Bytes message =
            *step == 'E' ? eraseCommand(direct.identity, base, 12)
                         : dataPacket(direct.identity, base + 4u * unsigned(*step - '1'),
                                      countingWords(4, std::uint16_t(0x100 * (*step - '0'))));
        const auto replies = direct.exchange(message);
        // One sending gets at most one answer here. The faults that add further output have their
        // own tests below.
        ASSERT_LE(replies.size(), 1u) << c.name << " step " << *step;
        if (replies.empty()) {
            answers.emplace_back();
        } else {
            // Byte 7 of an answer is its status. The line after this one rebuilds the whole answer
            // from that status, which checks the remaining bytes too.
            answers.emplace_back(replies[0][7]);
            EXPECT_EQ(replies[0], answerBytes(direct.identity, replies[0][7]));
        }
    }
    EXPECT_EQ(answers, c.answers) << c.name;
    unsigned accepted = 0;
    for (const auto& packet : direct.board.record().packets) {
        accepted += packet.accepted ? 1 : 0;
    }
    EXPECT_EQ(accepted, c.packetsAccepted) << c.name;
}

const std::uint8_t Ack = StatusAck;
const std::uint8_t Nack = StatusNack;
const std::uint8_t Abort = StatusAbort;
// Default-constructed and so empty: the entry for a sending that gets no answer.
const std::optional<std::uint8_t> None;

// A packet fault names the packet, the reply and how many times it is given. With {2, Nack, 2} the
// script E12223 gets Ack, Ack, Nack, Nack, Ack, Ack: the third sending of packet 2 goes through
// and packet 3 follows. A refused or silent sending is not counted as accepted. The last two cases
// need no planned fault, because the board itself aborts on a wrong address.
INSTANTIATE_TEST_SUITE_P(
    Plan, SimBoardFaults,
    testing::Values(
        FaultCase{"none", FaultPlan{}, "E123", {Ack, Ack, Ack, Ack}, 3},
        FaultCase{"nack packet 2 twice",
                  FaultPlan{.packetFaults = {{2, Reply::withStatus(Nack), 2}}},
                  "E12223",
                  {Ack, Ack, Nack, Nack, Ack, Ack},
                  3},
        FaultCase{"nack every packet",
                  FaultPlan{.nackEveryPacket = true},
                  "E111",
                  {Ack, Nack, Nack, Nack},
                  0},
        FaultCase{"abort at packet 3",
                  FaultPlan{.packetFaults = {{3, Reply::withStatus(Abort), 1}}},
                  "E123",
                  {Ack, Ack, Ack, Abort},
                  2},
        FaultCase{"status 08 at packet 2",
                  FaultPlan{.packetFaults = {{2, Reply::withStatus(0x08), 1}}},
                  "E12",
                  {Ack, Ack, 0x08},
                  1},
        FaultCase{"silent at packet 1",
                  FaultPlan{.packetFaults = {{1, Reply::silence(), 1}}},
                  "E11",
                  {Ack, None, Ack},
                  1},
        FaultCase{"abort at the erase",
                  FaultPlan{.eraseReply = Reply::withStatus(Abort)},
                  "E",
                  {Abort},
                  0},
        FaultCase{"packet out of order", FaultPlan{}, "E13", {Ack, Ack, Abort}, 1},
        FaultCase{"packet beyond the range", FaultPlan{}, "E1234", {Ack, Ack, Ack, Ack, Abort}, 3}),
    [](const testing::TestParamInfo<FaultCase>& param) {
        // Test names may hold letters, digits and underscores, so "nack packet 2 twice" becomes
        // nack_packet_2_twice.
        std::string name = param.param.name;
        for (char& ch : name) {
            // The cast is needed because std::isalnum is undefined for a negative char.
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST(SimBoardFaults, AnswerForAnotherBoardComesFirst) {
    DirectBoard direct({}, {.foreignAnswerFirst = true});
    Bytes foreign = answerBytes(direct.identity, StatusAck);
    // Byte 4 is the board code in wire form. One flipped bit makes it the answer of a different
    // board, and that one has to come out before the real answer.
    foreign[4] ^= 0x01;
    EXPECT_THAT(direct.exchange(eraseCommand(direct.identity, 0x8000, 4)),
                ElementsAre(foreign, answerBytes(direct.identity, StatusAck)));
}

// An erase answer is preceded by two stray bytes, 0xFE and 0xF8, and an identity reply by 0xFE
// alone. Each stray byte arrives as an output of its own, so the reply makes two entries.
TEST(SimBoardFaults, StrayRealTimeBytesBeforeEveryAnswerAndReply) {
    DirectBoard direct({}, {.strayRealTime = true});
    EXPECT_THAT(direct.exchange(eraseCommand(direct.identity, 0x8000, 4)),
                ElementsAre(Bytes{0xFE}, Bytes{0xF8}, answerBytes(direct.identity, StatusAck)));
    const auto reply = direct.exchange(IdentityRequest);
    ASSERT_EQ(reply.size(), 2u);
    EXPECT_EQ(reply[0], Bytes{0xFE});
}

TEST(SimBoardFaults, SlowEraseAddsToTheErasureTime) {
    DirectBoard direct({.eraseMillisPerSector = 10}, {.slowEraseMillis = 45'000});
    const Bytes erase = eraseCommand(direct.identity, 0x8000, 4);
    direct.line.receive(erase.data(), erase.size());
    direct.clock.advance(60'000'000);
    ASSERT_EQ(direct.output.sent.size(), 1u);
    // Four words touch one sector: 10 ms plus the added 45 000 ms. The time is compared as it
    // stands because the erase was sent before the clock had moved.
    EXPECT_EQ(direct.output.sent[0].atMicros, 45'010'000u);
}

// A sender that missed an answer repeats its packet, so the board has to acknowledge it again
// instead of aborting on the address.
TEST(SimBoardPackets, RepeatOfTheLastAcceptedPacketIsAcceptedAgain) {
    DirectBoard direct;
    direct.exchange(eraseCommand(direct.identity, 0x8000, 8));
    const Bytes first = dataPacket(direct.identity, 0x8000, countingWords(4, 1));
    direct.exchange(first);
    EXPECT_THAT(direct.exchange(first), ElementsAre(answerBytes(direct.identity, StatusAck)));
    // The repeat must not have moved the board's position: 0x8004 is still the next address it
    // expects.
    EXPECT_THAT(direct.exchange(dataPacket(direct.identity, 0x8004, countingWords(4, 5))),
                ElementsAre(answerBytes(direct.identity, StatusAck)));
}

TEST(SimBoardPackets, BadChecksumOrBrokenWordIsNackedAndNotStored) {
    DirectBoard direct;
    direct.exchange(eraseCommand(direct.identity, 0x8000, 4));
    Bytes packet = dataPacket(direct.identity, 0x8000, {0x1234, 0xABCD, 1, 2});
    Bytes badSum = packet;
    // Changes the checksum alone; the words stay intact.
    badSum[badSum.size() - 2] ^= 0x10;
    Bytes badWord = packet;
    badWord[12] = 0x04; // a word's top byte carries two bits only
    // The checksum is recomputed over the changed bytes, leaving out the opening byte, the
    // checksum itself and the closing byte. The packet can then be refused for nothing but its
    // word.
    badWord[badWord.size() - 2] =
        boardload::checksum(std::span<const std::uint8_t>(badWord).subspan(1, badWord.size() - 3));
    for (const Bytes& broken : {badSum, badWord}) {
        EXPECT_THAT(direct.exchange(broken), ElementsAre(answerBytes(direct.identity, StatusNack)));
    }
    EXPECT_EQ(direct.board.memory().writtenCount(), 0u);
    // After two refusals the intact packet is still welcome at the same address, so a Nack leaves
    // the transfer where it was.
    EXPECT_THAT(direct.exchange(packet), ElementsAre(answerBytes(direct.identity, StatusAck)));
    EXPECT_EQ(direct.board.memory().wordAt(0x8001), 0xABCD);
}

// The other board differs in its device number alone. Both messages are well formed, and the board
// stays silent instead of sending a Nack, but it records them as ignored.
TEST(SimBoardPackets, PacketsForAnotherBoardAreIgnored) {
    DirectBoard direct;
    boardload::BoardIdentity other = direct.identity;
    other.device = 6;
    EXPECT_THAT(direct.exchange(dataPacket(other, 0x8000, {1, 2})), IsEmpty());
    EXPECT_THAT(direct.exchange(eraseCommand(other, 0x8000, 2)), IsEmpty());
    EXPECT_EQ(direct.board.record().ignored.size(), 2u);
}

TEST(SimBoardPackets, MemoryImageEqualsTheAcceptedPackets) {
    // A RAM board takes packets anywhere, with no erase before them.
    DirectBoard direct({.code = 0x01}, {.packetFaults = {{2, Reply::withStatus(StatusNack), 1}}});
    std::map<std::uint32_t, std::uint16_t> expected;
    // A fixed seed, and the standard fixes this generator's output, so a failure can be repeated.
    std::mt19937 random(7);
    std::uint32_t address = 0x70000;
    for (int i = 0; i < 20; ++i) {
        std::vector<std::uint16_t> words(1 + random() % 256);
        for (auto& word : words) {
            word = static_cast<std::uint16_t>(random());
        }
        const auto answers = direct.exchange(dataPacket(direct.identity, address, words));
        ASSERT_EQ(answers.size(), 1u);
        // Refused words stay out of the expected image.
        if (answers[0][7] == StatusAck) {
            for (std::size_t k = 0; k < words.size(); ++k) {
                expected[address + static_cast<std::uint32_t>(k)] = words[k];
            }
        }
        // Leaves a gap of 0 to 2 words between packets. The comparison of the complete maps below
        // then also catches words written where none were sent.
        address += static_cast<std::uint32_t>(words.size() + random() % 3);
    }
    EXPECT_EQ(direct.board.memory().writtenWords(), expected);
}

// The short form changes the answers to packets but not to the erase. Since the board says nothing
// about the packets, its memory and its record are the way to see that both arrived.
TEST(SimBoardPackets, ShortFormBoardStoresWithoutAnsweringButAnswersTheErase) {
    DirectBoard direct({.code = 0x02, .device = 3, .model = 9, .shortPacketForm = true});
    EXPECT_THAT(direct.exchange(eraseCommand(direct.identity, 0x8000, 6)),
                ElementsAre(answerBytes(direct.identity, StatusAck)));
    EXPECT_THAT(direct.exchange(dataPacket(direct.identity, 0x8000, {1, 2, 3}, true)), IsEmpty());
    EXPECT_THAT(direct.exchange(dataPacket(direct.identity, 0x8003, {4, 5, 6}, true)), IsEmpty());
    // The second packet starts at 0x8003, so its third word, 6, lands here.
    EXPECT_EQ(direct.board.memory().wordAt(0x8005), 6);
    EXPECT_EQ(direct.board.record().packets.size(), 2u);
}

// A firmware image of 64 words: "RD", the signature and the version text at byte 32.
std::vector<std::uint16_t> firmwareImage(const char* versionText) {
    // 128 zero bytes give the 64 words. The signature fills bytes 22 to 31, directly before the
    // version text, of which exactly five characters are copied; a shorter text would be read past
    // its end.
    std::vector<std::uint8_t> bytes(128, 0);
    bytes[0] = 'R';
    bytes[1] = 'D';
    const char* signature = "TQFIRMWARE";
    std::copy(signature, signature + 10, bytes.begin() + 22);
    std::copy(versionText, versionText + 5, bytes.begin() + 32);
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // Words are put together low byte first: 'R' 'D' becomes 0x4452.
        words.push_back(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return words;
}

TEST(SimBoardFirmware, RestartsAfterTheImageAndReportsItsVersion) {
    struct Case {
        std::uint8_t device;
        std::uint32_t address;
    };
    // The image is expected at address 0 for device 5 and at FirmwareWriteBase for device 25.
    for (const Case c : {Case{5, 0}, Case{25, boardload::FirmwareWriteBase}}) {
        DirectBoard direct({.device = c.device, .restartMillis = 3000});
        const auto image = firmwareImage("V2.07");
        direct.exchange(eraseCommand(direct.identity, c.address, 64));
        // Half the image goes in one packet of 14 + 3 * 32 = 110 bytes. The size is computed
        // because the packet is a temporary, which lives until the end of this statement.
        direct.line.receive(
            dataPacket(direct.identity, c.address, {image.begin(), image.begin() + 32}).data(),
            14 + 3 * 32);
        direct.clock.advance(1000);
        // The erase announced 64 words and 32 have arrived, so the image is not complete yet.
        EXPECT_FALSE(direct.board.isRestarting());
        const Bytes last =
            dataPacket(direct.identity, c.address + 32, {image.begin() + 32, image.end()});
        direct.line.receive(last.data(), last.size());
        direct.clock.advance(1000);
        EXPECT_TRUE(direct.board.isRestarting());
        // The last packet is acknowledged, then the board keeps silent until it has restarted.
        EXPECT_THAT(direct.output.take(), ElementsAre(answerBytes(direct.identity, StatusAck),
                                                      answerBytes(direct.identity, StatusAck)));
        // A request sent during the restart is lost, so it must be repeated once the board is
        // back.
        EXPECT_THAT(direct.exchange(IdentityRequest), IsEmpty());
        direct.clock.advance(2'000'000);
        const auto reply = direct.exchange(IdentityRequest);
        ASSERT_EQ(reply.size(), 1u);
        // The version in the reply comes from the image's text without its leading V.
        EXPECT_EQ(Bytes(reply[0].begin() + 12, reply[0].begin() + 16), (Bytes{'2', '.', '0', '7'}));
    }
}

// With no erase to announce a length, the end of the image is recognised by a pause of
// firmwareSettleMillis after the last packet.
TEST(SimBoardFirmware, WithoutAnEraseTheImageCountsAsCompleteWhenPacketsStop) {
    DirectBoard direct({.code = 0x01, .restartMillis = 500, .firmwareSettleMillis = 1000});
    const auto image = firmwareImage("V1.10");
    direct.line.receive(dataPacket(direct.identity, 0, image).data(), 14 + 3 * image.size());
    // 900 ms are short of the 1000 ms pause; the 200 ms added below bring the total to 1100 ms.
    direct.clock.advance(900'000);
    EXPECT_FALSE(direct.board.isRestarting());
    direct.clock.advance(200'000);
    EXPECT_TRUE(direct.board.isRestarting());
    // The pause and the restart end 1500 ms after the packet, and the clock is now at 1600 ms.
    direct.clock.advance(500'000);
    EXPECT_EQ(direct.board.version(), 0x312E3130u);
}

TEST(SimBoardFirmware, AnImageWithoutVersionTextKeepsTheVersion) {
    DirectBoard direct({.restartMillis = 10});
    // The X in place of the V makes the version text unrecognisable. The board still restarts, and
    // goes on reporting its earlier version, 1.05.
    auto image = firmwareImage("X1.10");
    direct.exchange(eraseCommand(direct.identity, 0, 64));
    direct.exchange(dataPacket(direct.identity, 0, image));
    EXPECT_EQ(direct.board.record().restarts, 1u);
    EXPECT_EQ(direct.board.version(), 0x312E3035u);
}

TEST(SimBoardRecords, RebootBankProgramAndNotice) {
    DirectBoard direct({.restartMillis = 100});
    direct.send(Bytes(boardload::RebootRequest.begin(), boardload::RebootRequest.end()));
    EXPECT_EQ(direct.board.record().rebootRequests, 1u);
    EXPECT_EQ(direct.board.record().restarts, 1u);
    // Each of the 16 channels gets a bank select with value 5 and then a program change to 3. Each
    // pair makes one record, so the last one reads channel 15, bank 5, program 3.
    for (unsigned c = 0; c < 16; ++c) {
        direct.send({std::uint8_t(0xB0 + c), 0x00, 0x05});
        direct.send({std::uint8_t(0xC0 + c), 0x03});
    }
    ASSERT_EQ(direct.board.record().programSelections.size(), 16u);
    EXPECT_EQ(direct.board.record().programSelections[15], (sim::ProgramSelection{15, 5, 3}));
    std::array<std::uint8_t, boardload::PostIdentifyNoticeBytes> notice{};
    boardload::BuildPostIdentifyNotice(0, notice);
    direct.send(Bytes(notice.begin(), notice.end()));
    EXPECT_THAT(direct.board.record().postIdentifyNotices, ElementsAre(0));
    // None of these messages gets an answer.
    EXPECT_THAT(direct.output.take(), IsEmpty());
}

// ---- The serial speed change -----------------------------------------------------------------

const Bytes BaudSwap(boardload::BaudSwapRequest.begin(), boardload::BaudSwapRequest.end());
constexpr auto Slow = boardload::SerialSpeed::Baud38400;
constexpr auto Fast = boardload::SerialSpeed::Baud115200;

// The single byte 0xFC is the board's agreement. From then on a request at the old speed goes
// unheard, and the same request at 115200 is answered.
TEST(SimBoardBaudSwap, AgreesOnSerialThenListensAt115200) {
    DirectBoard direct({.answersBaudSwap = true}, {}, boardload::LinkKind::Serial);
    EXPECT_THAT(direct.exchange(BaudSwap), ElementsAre(Bytes{0xFC}));
    direct.send(IdentityRequest, Slow);
    EXPECT_THAT(direct.output.take(), IsEmpty());
    direct.send(IdentityRequest, Fast);
    EXPECT_EQ(direct.output.take().size(), 1u);
    // Closing the fast session brings the board back to 38400.
    direct.line.loaderClosed();
    direct.send(IdentityRequest, Slow);
    EXPECT_EQ(direct.output.take().size(), 1u);
}

TEST(SimBoardBaudSwap, FallsBackWhenTheLineStaysQuiet) {
    DirectBoard direct({.answersBaudSwap = true, .fastLineQuietMillis = 5000}, {},
                       boardload::LinkKind::Serial);
    direct.exchange(BaudSwap);
    // Six seconds without traffic exceed the quiet limit of five, so the board returns to 38400 by
    // itself.
    direct.clock.advance(6'000'000);
    EXPECT_EQ(direct.board.serialSpeed(), Slow);
}

// The erase takes over 8 s, longer than the 5 s quiet limit. Counting that time as silence would
// drop the board to 38400 in the middle of its work.
TEST(SimBoardBaudSwap, ALongEraseIsNoQuietLine) {
    DirectBoard direct({.answersBaudSwap = true, .fastLineQuietMillis = 5000},
                       {.slowEraseMillis = 8000}, boardload::LinkKind::Serial);
    direct.exchange(BaudSwap);
    const Bytes erase = eraseCommand(direct.identity, 0x8000, 0x80);
    direct.line.receive(erase.data(), erase.size(), Fast);
    // The erase ends after 8 s at the earliest and a quiet limit counted from there runs out after
    // 13 s, so at 12 s the board must still be fast.
    direct.clock.advance(12'000'000);
    EXPECT_EQ(direct.board.serialSpeed(), Fast) << "the board was busy, not left alone";
    direct.send(IdentityRequest, Fast);
    EXPECT_EQ(direct.output.take().size(), 2u); // the erase's answer, then the identity reply
}

// Two separate reasons for silence: a serial board not set up for the change, and a board set up
// for it but on a MIDI link. The second one still records the request.
TEST(SimBoardBaudSwap, NotAnsweredWhenNotConfiguredOrOnMidi) {
    DirectBoard serial({}, {}, boardload::LinkKind::Serial);
    EXPECT_THAT(serial.exchange(BaudSwap), IsEmpty());
    DirectBoard midi({.answersBaudSwap = true});
    EXPECT_THAT(midi.exchange(BaudSwap), IsEmpty());
    EXPECT_EQ(midi.board.record().baudSwapRequests, 1u);
}

// ---- Bad input ---------------------------------------------------------------------------------

TEST(SimBoardBadInput, GarbageNeverCrashesAndTheBoardStillAnswersAfterwards) {
    DirectBoard direct;
    const Bytes header = {0xF0, 0x00, 0x20, 0x00, 0x47, 0x05, 0x07};
    // Messages that are empty, cut off at various depths, interrupted by another status byte or
    // made of data with no start. They are sent one after another to the same board, so leftovers
    // of one can run into the next.
    std::vector<Bytes> garbage = {
        {0xF0, 0xF7},
        {0xF0, 0x00, 0x20, 0x00, 0xF7},
        {0xF0, 0x00, 0x20, 0x00, 0x47, 0x05, 0x07, 0xF7},
        {0xF0, 0x00, 0x20, 0x00, 0x47, 0x05, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF7},
        {0x12, 0x34, 0x56},
        {0xF7, 0xF7},
        {0xF0, 0x00, 0x20, 0x00, 0x47, 0x90, 0x40}, // cut short by a note on
        {0xB0, 0x66},                               // incomplete control change
    };
    Bytes oversized = header;
    // Far longer than a full data packet, which takes 782 bytes, so the board must cope with a
    // message that outgrows any valid one.
    oversized.resize(5000, 0x11);
    oversized.push_back(0xF7);
    garbage.push_back(oversized);
    for (const Bytes& junk : garbage) {
        direct.send(junk);
    }
    std::mt19937 random(11);
    for (int i = 0; i < 2000; ++i) {
        Bytes junk = header;
        // Lengths of 1 to 40 bytes: the shorter ones cut the header itself, the longer ones keep
        // it and get random data bytes below 0x80, so the command and its fields vary freely.
        junk.resize(1 + random() % 40);
        for (std::size_t k = 7; k < junk.size(); ++k) {
            junk[k] = static_cast<std::uint8_t>(random() % 0x80);
        }
        // About half of the messages are closed. The others stay open until the next one starts
        // with 0xF0.
        if (random() % 2) {
            junk.push_back(0xF7);
        }
        // Goes straight to the line without moving the clock here.
        direct.line.receive(junk.data(), junk.size());
    }
    direct.send({0xF7});                    // ends whatever was left open
    direct.clock.advance(7'200'000'000ull); // a random erase command may keep it busy a while
    // Throws away whatever the random messages were answered, so the last check sees the identity
    // reply alone.
    direct.output.take();
    EXPECT_EQ(direct.exchange(IdentityRequest).size(), 1u);
}

} // namespace
