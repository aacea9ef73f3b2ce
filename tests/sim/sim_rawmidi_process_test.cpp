// A real run of `tonquill sim --rawmidi` on a raw pseudo-terminal standing in for the device: the
// loader's bytes, cut anywhere and mixed with real-time bytes as a cable may carry them, are
// answered as the fault plan says; a device that goes away ends the run, and names, devices and
// files it cannot use are refused with the reason.

#include "testing/sim_fixture.h"
#include "tests/sim/raw_device_stand_in.h"
#include "tests/sim/sim_process.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace simtest;

// Each piece written on its own, a moment apart, so that the board reads them apart.
void deliver(RawDeviceStandIn& device, const std::vector<Bytes>& pieces) {
    for (const Bytes& piece : pieces) {
        ASSERT_TRUE(device.write(piece));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(SimRawMidiProcess, AnUpdateInPiecesUnderTheFaultPlan) {
    RawDeviceStandIn device;
    ASSERT_FALSE(device.path().empty());
    const auto image = std::filesystem::temp_directory_path() /
                       ("sim_rawmidi_" + std::to_string(::getpid()) + ".bin");
    SimProcess sim({"sim", "--rawmidi", device.path(), "--nack-packet", "2", "--stray-realtime",
                    "--memory-image", image.string()});
    ASSERT_EQ(sim.lineStartingWith("raw MIDI device: "), device.path()) << sim.all;
    const boardload::BoardIdentity board{0x87, 5, 7, 0x312E3035};
    const Bytes ack = joined({0xFE, 0xF8}, answerBytes(board, 0x05));

    const Bytes request(boardload::IdentityRequest.begin(), boardload::IdentityRequest.end());
    deliver(device, piecesWithRealTime(request, 2));
    EXPECT_EQ(device.readThroughSysExEnd(), joined({0xFE}, identityReplyBytes(board)));
    deliver(device, {eraseCommand(board, 0x8000, 4)});
    EXPECT_EQ(device.readThroughSysExEnd(), ack);
    deliver(device, piecesWithRealTime(dataPacket(board, 0x8000, {0x1234, 0xABCD}), 3));
    EXPECT_EQ(device.readThroughSysExEnd(), ack);
    const Bytes second = dataPacket(board, 0x8002, {0x0102, 0x0304});
    deliver(device, piecesWithRealTime(second, 3));
    EXPECT_EQ(device.readThroughSysExEnd(), joined({0xFE, 0xF8}, answerBytes(board, 0x06)));
    deliver(device, piecesWithRealTime(second, 5));
    EXPECT_EQ(device.readThroughSysExEnd(), ack);
    // Bank selects on channel 2 under one status byte, then a program; the identity reply after
    // them says that the board has taken them.
    deliver(device, {{0xB1, 0x00}, {0x02, 0x00, 0x03}, {0xC1, 0x05}, request});
    EXPECT_EQ(device.readThroughSysExEnd(), joined({0xFE}, identityReplyBytes(board)));

    EXPECT_EQ(sim.interrupt(), 0) << sim.all;
    EXPECT_NE(sim.all.find("channel 2: bank 3, program 5"), std::string::npos) << sim.all;
    EXPECT_NE(sim.all.find("0 messages ignored"), std::string::npos) << sim.all;
    EXPECT_NE(sim.all.find("memory image: 4 words"), std::string::npos) << sim.all;
    EXPECT_EQ(takeFile(image), std::string("\x34\x12\xCD\xAB\x02\x01\x04\x03", 8));
}

TEST(SimRawMidiProcess, ADeviceThatGoesAwayEndsTheRun) {
    RawDeviceStandIn device;
    ASSERT_FALSE(device.path().empty());
    SimProcess sim({"sim", "--rawmidi", device.path()});
    ASSERT_EQ(sim.lineStartingWith("raw MIDI device: "), device.path()) << sim.all;
    device.hangUp();
    EXPECT_EQ(sim.waitForExit(), 3) << sim.all;
    EXPECT_NE(
        sim.all.find("tonquill sim: raw MIDI device " + device.path() + ": the device hung up"),
        std::string::npos)
        << sim.all;
    EXPECT_NE(sim.all.find("tonquill sim: waiting for input failed"), std::string::npos) << sim.all;
}

TEST(SimRawMidiProcess, DevicesItCannotUseAreRefused) {
    const std::string missing = (std::filesystem::temp_directory_path() /
                                 ("no_snd_" + std::to_string(::getpid())) / "midiC0D0")
                                    .string();
    // A plain file opens as a device would, and must not be read as the loader's bytes.
    const auto plain = std::filesystem::temp_directory_path() /
                       ("sim_rawmidi_plain_" + std::to_string(::getpid()));
    std::ofstream(plain) << std::string(1000, '\x90');
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--rawmidi", "hw:x"}, 1, "tonquill sim: \"hw:x\" is no raw MIDI device"},
        {{"--rawmidi", "hw:0,0,0"}, 1, "tonquill sim: \"hw:0,0,0\" is no raw MIDI device"},
        {{"--rawmidi", "hw:0", "--serial"}, 1, "excludes"},
        {{"--rawmidi", "hw:0", "--midi", "Board USB"}, 1, "excludes"},
        {{"--rawmidi", missing},
         3,
         "tonquill sim: cannot open raw MIDI device " + missing + ": No such file or directory"},
        {{"--rawmidi", plain.string()},
         3,
         "tonquill sim: " + plain.string() + " is not a raw MIDI device: it is no device file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"sim"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SimProcess sim(args);
        EXPECT_EQ(sim.waitForExit(), c.exitCode) << c.args[1] << "\n" << sim.all;
        EXPECT_NE(sim.all.find(c.message), std::string::npos) << sim.all;
        EXPECT_EQ(sim.all.find("ignored"), std::string::npos) << sim.all;
    }
    std::filesystem::remove(plain);
}

} // namespace
