#include "sim_command.h"

#include "boardload/protocol.h"
#include "sim/event_loop.h"
#include "sim/pty_line.h"
#include "sim/virtual_midi.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace tonquill {

namespace {

constexpr int ExitDeviceError = 3; // no pseudo-terminal, no MIDI system to make ports on

sim::EventLoop* runningLoop = nullptr;

extern "C" void stopOnSignal(int) {
    if (runningLoop != nullptr) {
        runningLoop->stop();
    }
}

// A decimal or 0x-prefixed hexadecimal number that fits the limit.
bool parseNumber(const std::string& text, unsigned long limit, unsigned long& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 0);
    return *end == 0 && value <= limit && text[0] != '-';
}

// "K" or "K:VALUE".
bool parsePair(const std::string& text, unsigned long& first, unsigned long& second,
               bool secondRequired, int secondBase) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        return !secondRequired && parseNumber(text, 0xFFFFFFFF, first) && first > 0;
    }
    char* end = nullptr;
    const std::string tail = text.substr(colon + 1);
    second = std::strtoul(tail.c_str(), &end, secondBase);
    return parseNumber(text.substr(0, colon), 0xFFFFFFFF, first) && first > 0 && !tail.empty() &&
           *end == 0;
}

void printLine(sim::Timeline& timeline, const std::string& line) {
    const std::uint64_t now = timeline.nowMicros();
    std::printf("%4llu.%03llu  %s\n", static_cast<unsigned long long>(now / 1'000'000),
                static_cast<unsigned long long>(now / 1000 % 1000), line.c_str());
    std::fflush(stdout);
}

} // namespace

SimCommand::SimCommand(CLI::App& parent)
    : Subcommand(parent.add_subcommand(
          "sim", "Run a simulated board on virtual MIDI ports or a pseudo-terminal until "
                 "interrupted (Ctrl+C)")) {
    auto* midi = command->add_option("--midi", midiName,
                                     "MIDI port name (default \"Tonquill Sim USB\"; keep \"USB\" "
                                     "in it for the loader's device preference)");
    command->add_flag("--serial", serial, "On a pseudo-terminal; its path is printed")
        ->excludes(midi);
    command->add_option("--code", codeText, "Board code, e.g. 0x87 (flash, 128-word packets)");
    command->add_option("--device", device, "Device number")->check(CLI::Range(0, 127));
    command->add_option("--model", model, "Model number")->check(CLI::Range(0, 127));
    command->add_option("--version", version, "Firmware version, four characters like 1.05");
    command->add_flag("--short-packets", shortPackets,
                      "Take short data packets (no board fields, no checksum), answer none");
    command->add_flag("--baud-swap", baudSwap,
                      "On serial, agree to the speed change (FC) and go on at 115200 baud");
    command->add_option("--erase-ms", eraseMillis, "Erase time per flash sector in ms");
    command->add_option("--restart-ms", restartMillis,
                        "Silence in ms while new firmware starts (and after a reboot request)");
    command->add_option("--firmware-address", firmwareAddress,
                        "Word address of the firmware image (default 0x4000000 for devices 24 "
                        "and 25, else 0)");
    command->add_option("--memory-image", memoryImage, "Write the written words here on exit");
    command
        ->add_option("--memory-format", memoryFormat,
                     "raw: the words from the lowest to the highest written address, gaps "
                     "0xFFFF; listing: each run of words under its address")
        ->check(CLI::IsMember({"raw", "listing"}));

    const char* faults = "Faults";
    command->add_option("--nack-packet", nackPackets, "NACK packet K (of each transfer) M times")
        ->type_name("K[:M]")
        ->group(faults);
    command->add_flag("--nack-every", nackEvery, "NACK every packet")->group(faults);
    command->add_option("--abort-packet", abortPackets, "Answer status 07 (abort) to packet K")
        ->type_name("K")
        ->group(faults);
    command->add_flag("--abort-erase", abortErase, "Answer status 07 to the erase command")
        ->group(faults);
    command
        ->add_option("--status-packet", statusPackets,
                     "Answer another status (hex, e.g. 08) to packet K")
        ->type_name("K:XX")
        ->group(faults);
    command->add_option("--silent-packet", silentPackets, "Give no answer to packet K")
        ->type_name("K")
        ->group(faults);
    command
        ->add_flag("--foreign-answers", foreignAnswers,
                   "Send an answer for another board before every answer")
        ->group(faults);
    command
        ->add_flag("--stray-realtime", strayRealTime,
                   "Send real-time bytes (FE, F8) before every answer")
        ->group(faults);
    command->add_option("--slow-erase", slowEraseMillis, "Add this many ms to every erasure")
        ->group(faults);
    command->add_flag("--no-identity", noIdentity, "Never answer the identity request")
        ->group(faults);
}

bool SimCommand::buildPlan(sim::BoardConfig& config, sim::FaultPlan& faults,
                           std::string& error) const {
    unsigned long value = 0;
    if (!codeText.empty()) {
        if (!parseNumber(codeText, 0xFF, value) || (value >= 0x40 && value < 0x80) ||
            value >= 0xC0) {
            error =
                "--code: " + codeText + " cannot travel on the wire (use 0x00..0x3F or 0x80..0xBF)";
            return false;
        }
        config.code = static_cast<std::uint8_t>(value);
    }
    config.device = static_cast<std::uint8_t>(device);
    config.model = static_cast<std::uint8_t>(model);
    if (!sim::versionFromText(version, config.version)) {
        error = "--version: \"" + version + "\" is not four characters like 1.05";
        return false;
    }
    config.shortPacketForm = shortPackets;
    config.answersBaudSwap = baudSwap;
    config.eraseMillisPerSector = eraseMillis;
    config.restartMillis = restartMillis;
    if (!firmwareAddress.empty()) {
        if (!parseNumber(firmwareAddress, 0xFFFFFFFF, value)) {
            error = "--firmware-address: " + firmwareAddress + " is no word address";
            return false;
        }
        config.firmwareAddress = static_cast<std::uint32_t>(value);
    }

    for (const std::string& text : nackPackets) {
        unsigned long packet = 0;
        unsigned long times = 1;
        if (!parsePair(text, packet, times, false, 10) || times == 0) {
            error = "--nack-packet: \"" + text + "\" is not K or K:M with K, M from 1";
            return false;
        }
        faults.packetFaults.push_back({static_cast<unsigned>(packet),
                                       sim::Reply::withStatus(boardload::StatusNack),
                                       static_cast<unsigned>(times)});
    }
    for (const std::string& text : statusPackets) {
        unsigned long packet = 0;
        unsigned long status = 0;
        if (!parsePair(text, packet, status, true, 16) || status > 0x7F) {
            error = "--status-packet: \"" + text + "\" is not K:XX with a status up to 7F";
            return false;
        }
        faults.packetFaults.push_back({static_cast<unsigned>(packet),
                                       sim::Reply::withStatus(static_cast<std::uint8_t>(status)),
                                       1});
    }
    for (const unsigned packet : abortPackets) {
        faults.packetFaults.push_back({packet, sim::Reply::withStatus(boardload::StatusAbort), 1});
    }
    for (const unsigned packet : silentPackets) {
        faults.packetFaults.push_back({packet, sim::Reply::silence(), 1});
    }
    faults.nackEveryPacket = nackEvery;
    if (abortErase) {
        faults.eraseReply = sim::Reply::withStatus(boardload::StatusAbort);
    }
    faults.foreignAnswerFirst = foreignAnswers;
    faults.strayRealTime = strayRealTime;
    faults.slowEraseMillis = slowEraseMillis;
    faults.noIdentityReply = noIdentity;
    return true;
}

bool SimCommand::saveMemory(const sim::MemoryImage& image) const {
    if (memoryImage.empty()) {
        return true;
    }
    const bool saved =
        memoryFormat == "listing" ? image.saveListing(memoryImage) : image.saveRaw(memoryImage);
    if (!saved) {
        std::fprintf(stderr, "tonquill sim: cannot write the memory image to %s\n",
                     memoryImage.c_str());
        return false;
    }
    const auto& words = image.writtenWords();
    if (words.empty()) {
        std::printf("memory image: nothing written, %s is empty\n", memoryImage.c_str());
    } else {
        std::printf("memory image: %zu words (0x%08X to 0x%08X) written to %s\n", words.size(),
                    words.begin()->first, words.rbegin()->first, memoryImage.c_str());
    }
    return true;
}

int SimCommand::run() {
    sim::BoardConfig config;
    sim::FaultPlan faults;
    std::string error;
    if (!buildPlan(config, faults, error)) {
        std::fprintf(stderr, "tonquill sim: %s\n", error.c_str());
        return ExitUsage;
    }

    sim::RealTimeline timeline;
    sim::EventLoop loop(timeline);
    sim::SimBoard board(config, faults, timeline);
    board.setLog([&timeline](const std::string& line) { printLine(timeline, line); });

    std::unique_ptr<sim::PtyLine> pty;
    std::unique_ptr<sim::VirtualMidiPorts> midi;
    if (serial) {
        pty = sim::PtyLine::open(board, error);
        if (pty) {
            loop.watch(pty->descriptor(), [&pty] { pty->onReadable(); });
        }
    } else {
        midi = sim::VirtualMidiPorts::open(
            board, loop, midiName.empty() ? sim::VirtualMidiPorts::DefaultName : midiName, error);
    }
    if ((!pty && !midi) || !loop.isReady()) {
        std::fprintf(stderr, "tonquill sim: %s\n",
                     error.empty() ? "cannot wait for input" : error.c_str());
        return ExitDeviceError;
    }
    std::printf("Simulated board: code 0x%02X, device %u, model %u, firmware %s\n", config.code,
                config.device, config.model, boardload::versionText(config.version).c_str());
    if (pty) {
        std::printf("serial port: %s\n", pty->slavePath().c_str());
    } else {
        std::printf("MIDI ports: \"%s\" (%s)\n",
                    midiName.empty() ? sim::VirtualMidiPorts::DefaultName : midiName.c_str(),
                    midi->systemName().c_str());
    }
    std::fflush(stdout);

    runningLoop = &loop;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    loop.run();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    runningLoop = nullptr;

    midi.reset();
    pty.reset();
    const auto& record = board.record();
    std::printf("stopped: %u identity requests, %zu erasures, %zu packets, %zu messages ignored\n",
                record.identityRequests, record.erasures.size(), record.packets.size(),
                record.ignored.size());
    const bool saved = saveMemory(board.memory());
    std::fflush(stdout);
    return saved ? ExitOk : ExitFileError;
}

} // namespace tonquill
