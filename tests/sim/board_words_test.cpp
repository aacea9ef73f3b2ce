// A board's kind in words: each word sets what the option it is spelled after sets, over the
// kind the face starts from, and a word that is wrong is refused by name with the reason, so
// that a test never runs another board than the one it asked for.

#include "sim/board_words.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using sim::BoardKind;

// A list of words and a test of the kind they produce. A predicate, not an expected kind, lets a
// row look at just the fields its words concern.
struct Good {
    const char* words;
    std::function<bool(const BoardKind&)> holds;
};

TEST(BoardWords, EachWordSetsWhatItsOptionSets) {
    // The kind that every row starts from: the default configuration with the speed of a MIDI
    // cable. Fields not named by a word must keep these values.
    const BoardKind start{sim::BoardConfig{}, sim::LinkSpeed::midiCable()};
    // Numbers may be decimal or hexadecimal: 135 and 0x87 are the same code. A version is its four
    // characters packed with the first highest, so 0.99 becomes 0x302E3939. 4294967295 is the
    // largest 32-bit value and must still be accepted. Where a row returns bytesPerSecond itself,
    // any nonzero speed counts as true.
    const Good cases[] = {
        {"", [](const BoardKind& k) { return k.config.device == 5 && k.midiSpeed.bytesPerSecond; }},
        {"code=0x05", [](const BoardKind& k) { return k.config.code == 0x05; }},
        {"code=135", [](const BoardKind& k) { return k.config.code == 0x87; }},
        {"code=0xBF", [](const BoardKind& k) { return k.config.code == 0xBF; }},
        {"device=24", [](const BoardKind& k) { return k.config.device == 24; }},
        {"device=0", [](const BoardKind& k) { return k.config.device == 0; }},
        {"model=127", [](const BoardKind& k) { return k.config.model == 127; }},
        {"version=0.99", [](const BoardKind& k) { return k.config.version == 0x302E3939; }},
        {"short-packets", [](const BoardKind& k) { return k.config.shortPacketForm; }},
        {"baud-swap", [](const BoardKind& k) { return k.config.answersBaudSwap; }},
        {"erase-ms=0", [](const BoardKind& k) { return k.config.eraseMillisPerSector == 0; }},
        {"restart-ms=4294967295",
         [](const BoardKind& k) { return k.config.restartMillis == 4294967295u; }},
        {"firmware-address=0x100000",
         [](const BoardKind& k) { return k.config.firmwareWordAddress() == 0x100000; }},
        {"link=usb",
         [](const BoardKind& k) {
             // For usb the rate is 0 and just the latency of 1000 microseconds remains. The next
             // row names usb and then cable and expects a nonzero rate, so the later word wins.
             return k.midiSpeed.bytesPerSecond == 0 && k.midiSpeed.latencyMicros == 1000;
         }},
        {"link=usb,link=cable", [](const BoardKind& k) { return k.midiSpeed.bytesPerSecond; }},
        // Empty words are none; the other words keep the start's values.
        {",device=25,,version=2.00,",
         [](const BoardKind& k) {
             // The first two values come from the words. Model 7, 3000 milliseconds and address
             // 0x4000000 are the start's own and show that the empty words between the commas
             // changed nothing.
             return k.config.device == 25 && k.config.version == 0x322E3030 &&
                    k.config.model == 7 && k.config.restartMillis == 3000 &&
                    k.config.firmwareWordAddress() == 0x4000000;
         }},
    };
    for (const Good& c : cases) {
        // start is const and handed to each reading anew, so no row sees the words of an earlier
        // one.
        const sim::BoardWordsReading reading = sim::readBoardWords(c.words, start);
        // Must end the test on failure, because the next line dereferences the kind; the reader's
        // own reason is printed with it.
        ASSERT_TRUE(reading.kind) << c.words << ": " << reading.error;
        EXPECT_TRUE(c.holds(*reading.kind)) << c.words;
    }
}

TEST(BoardWords, AWrongWordIsRefusedWithItsReason) {
    // The message is the offending word, a colon and the reason. In a list just the wrong word is
    // quoted: version=1.05 is left out of the second row's message. Numbers are told apart from
    // other text first, so -1 and the 23-digit value are out of range, while 7x and a bare 0x are
    // not numbers. A code must fit a byte and have bit 0x40 clear, which 0x50 does not; 0xBF does
    // and is accepted in the test above.
    const struct {
        const char* words;
        const char* error;
    } cases[] = {
        {"devic=24", "devic=24: no board option has this name"},
        {"version=1.05,nack-every", "nack-every: no board option has this name"},
        {"device", "device: device needs a value, as device=VALUE"},
        {"device=", "device=: device needs a value, as device=VALUE"},
        {"device=128", "device=128: 128 is out of range 0 to 127"},
        {"device=-1", "device=-1: -1 is out of range 0 to 127"},
        {"model=7x", "model=7x: 7x is not a number"},
        {"restart-ms=4294967296", "restart-ms=4294967296: 4294967296 is out of range 0 to "
                                  "4294967295"},
        {"erase-ms=99999999999999999999999",
         "erase-ms=99999999999999999999999: 99999999999999999999999 is out of range 0 to "
         "4294967295"},
        {"code=0x50", "code=0x50: 0x50 cannot travel on the wire (use 0x00..0x3F or 0x80..0xBF)"},
        {"code=0x100", "code=0x100: 0x100 cannot travel on the wire (use 0x00..0x3F or "
                       "0x80..0xBF)"},
        {"version=1.5", "version=1.5: \"1.5\" is not four characters like 1.05"},
        {"firmware-address=0x", "firmware-address=0x: 0x is not a number"},
        {"short-packets=1", "short-packets=1: short-packets takes no value"},
        {"link=wifi", "link=wifi: wifi is neither usb nor cable"},
    };
    for (const auto& c : cases) {
        // The braces give a default kind as the start; it has no bearing on the outcome, since
        // these words are refused.
        const sim::BoardWordsReading reading = sim::readBoardWords(c.words, {});
        // No kind is returned even when an earlier word was right, so a caller cannot go on with
        // half of the words applied.
        EXPECT_FALSE(reading.kind) << c.words;
        // Compares the whole text, so any change in the wording of a reason has to be made here
        // too.
        EXPECT_EQ(reading.error, c.error);
    }
}

} // namespace
