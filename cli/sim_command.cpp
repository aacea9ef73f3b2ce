#include "cli/sim_command.h"

#include "boardload/protocol.h"
#include "cli/counted.h"
#include "cli/option_checks.h"
#include "sim/event_loop.h"
#include "sim/pty_line.h"
#include "sim/raw_midi_line.h"
#include "sim/virtual_midi.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>

namespace tonquill {

// The board's way to the loader, one of them open: a pseudo-terminal, a raw MIDI device or
// virtual MIDI ports.
struct SimCommand::BoardLine {
    std::unique_ptr<sim::PtyLine> pty;
    std::unique_ptr<sim::RawMidiLine> rawMidi;
    std::unique_ptr<sim::VirtualMidiPorts> midi;
};

namespace {

constexpr int ExitDeviceError = 3; // no pseudo-terminal, no MIDI system, no raw MIDI device

// A signal handler receives no context, so the loop is reached through this pointer. It refers to
// a local of run() and is set only while that loop runs.
sim::EventLoop* runningLoop = nullptr;

extern "C" void stopOnSignal(int) {
    if (runningLoop != nullptr) {
        runningLoop->stop();
    }
}

// CLIENT:PORT, split at its first colon; neither part empty.
CLI::Validator clientAndPort() {
    return CLI::Validator(
        [](std::string& text) {
            const std::size_t colon = text.find(':');
            return colon == 0 || colon == std::string::npos || colon + 1 == text.size()
                       ? std::string("wants CLIENT:PORT, a client name and a port name")
                       : std::string();
        },
        "");
}

std::pair<std::string, std::string> clientAndPortOf(const std::string& text) {
    const std::size_t colon = text.find(':');
    return {text.substr(0, colon), text.substr(colon + 1)};
}

// Splits microseconds into seconds and milliseconds: 12345678 prints as 12.345. The flush shows
// each line at once even when stdout is a pipe.
void printLine(sim::Timeline& timeline, const std::string& line) {
    const std::uint64_t now = timeline.nowMicros();
    std::printf("%4llu.%03llu  %s\n", static_cast<unsigned long long>(now / 1'000'000),
                static_cast<unsigned long long>(now / 1000 % 1000), line.c_str());
    std::fflush(stdout);
}

// Why the memory image cannot be written to path, found before the board runs rather than at
// its end; nothing when its folder takes it.
std::string memoryImageProblem(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        return path + ": " + std::strerror(EISDIR);
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::string folderPath = folder.empty() ? "." : folder.string();
    if (::access(folderPath.c_str(), W_OK | X_OK) != 0) {
        return path + ": " + std::strerror(errno);
    }
    return {};
}

// What the board went through, once it stops.
void printRecord(const sim::BoardRecord& record) {
    std::printf("stopped: %s, %s, %s, %s ignored\n",
                counted(record.identityRequests, "identity request").c_str(),
                counted(record.erasures.size(), "erasure").c_str(),
                counted(record.packets.size(), "packet").c_str(),
                counted(record.ignored.size(), "message").c_str());
}

} // namespace

SimCommand::SimCommand(CLI::App& parent)
    : Subcommand(parent.add_subcommand(
          "sim", "Run a simulated board on virtual MIDI ports (the default), a "
                 "pseudo-terminal or a raw MIDI device until interrupted (Ctrl-C)")) {
    auto* midi = command
                     ->add_option("--midi", midiName,
                                  "MIDI port name (default \"Tonquill Sim USB\"; keep \"USB\" "
                                  "in it for the loader's device preference)")
                     ->type_name("NAME")
                     ->expected(0, 1);
    auto* receive = command
                        ->add_option("--midi-receive", receivePort,
                                     "Instead of --midi's ports, the port the board receives on "
                                     "(the loader's MIDI output) under a client of its own, as "
                                     "CLIENT:PORT; goes with --midi-send")
                        ->type_name("CLIENT:PORT")
                        ->check(clientAndPort())
                        ->excludes(midi);
    auto* send = command
                     ->add_option("--midi-send", sendPort,
                                  "The port the board sends from (the loader's MIDI input), as "
                                  "CLIENT:PORT; goes with --midi-receive")
                     ->type_name("CLIENT:PORT")
                     ->check(clientAndPort())
                     ->excludes(midi);
    receive->needs(send);
    send->needs(receive);
    auto* onSerial =
        command->add_flag("--serial", serial, "On a pseudo-terminal; its path is printed")
            ->excludes(midi)
            ->excludes(receive)
            ->excludes(send);
    command
        ->add_option("--rawmidi", rawMidiDevice,
                     "On a raw MIDI device, where a board's MIDI cable would be: hw:CARD,DEVICE "
                     "(hw:0,0) or a path such as /dev/snd/midiC0D0")
        ->type_name("DEVICE")
        ->excludes(midi)
        ->excludes(receive)
        ->excludes(send)
        ->excludes(onSerial);
    boardOptions.addTo(*command);
    command->add_option("--memory-image", memoryImage, "Write the written words here on exit")
        ->type_name("FILE")
        ->check(NonEmpty);
    command
        ->add_option("--memory-format", memoryFormat,
                     "raw: the words from the lowest to the highest written address, gaps "
                     "0xFFFF; listing: each run of words under its address")
        ->check(CLI::IsMember({"raw", "listing"}));
}

sim::VirtualPortNames SimCommand::portNames() const {
    if (receivePort.empty()) {
        return sim::VirtualPortNames::sharing(midiName.empty() ? sim::VirtualMidiPorts::DefaultName
                                                               : midiName);
    }
    const auto [receiveClient, receiveName] = clientAndPortOf(receivePort);
    const auto [sendClient, sendName] = clientAndPortOf(sendPort);
    return {receiveClient, receiveName, sendClient, sendName};
}

bool SimCommand::saveMemory(const sim::MemoryImage& image) const {
    if (memoryImage.empty()) {
        return true;
    }
    if (memoryFormat == "raw" && image.span() > sim::MemoryImage::MaxRawWords) {
        std::fprintf(stderr,
                     "tonquill sim: the written words lie 0x%llX words apart, too far for a raw "
                     "image; writing a listing to %s instead\n",
                     static_cast<unsigned long long>(image.span()), memoryImage.c_str());
        return image.saveListing(memoryImage);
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
        std::printf("memory image: %s (0x%08X to 0x%08X) written to %s\n",
                    counted(words.size(), "word").c_str(), words.begin()->first,
                    words.rbegin()->first, memoryImage.c_str());
    }
    return true;
}

int SimCommand::run() {
    sim::BoardConfig config;
    sim::FaultPlan faults;
    std::string error;
    if (!boardOptions.build(config, faults, error)) {
        std::fprintf(stderr, "tonquill sim: %s\n", error.c_str());
        return ExitUsage;
    }
    if (!memoryImage.empty()) {
        if (const std::string problem = memoryImageProblem(memoryImage); !problem.empty()) {
            std::fprintf(stderr, "tonquill sim: cannot write the memory image to %s\n",
                         problem.c_str());
            return ExitFileError;
        }
    }
    const bool onRawMidi = command->count("--rawmidi") > 0;
    std::string rawMidiPath;
    if (onRawMidi && !sim::RawMidiLine::devicePath(rawMidiDevice, rawMidiPath, error)) {
        std::fprintf(stderr, "tonquill sim: %s\n", error.c_str());
        return ExitUsage;
    }

    sim::RealTimeline timeline;
    sim::EventLoop loop(timeline);
    sim::SimBoard board(config, faults, timeline);
    board.setLog([&timeline](const std::string& line) { printLine(timeline, line); });

    BoardLine line;
    if (!openLine(line, board, loop, onRawMidi ? &rawMidiPath : nullptr, error) ||
        !loop.isReady()) {
        std::fprintf(stderr, "tonquill sim: %s\n",
                     error.empty() ? "cannot wait for input" : error.c_str());
        return ExitDeviceError;
    }
    announce(config, line);

    runningLoop = &loop;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    const bool ranToTheEnd = loop.run();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    runningLoop = nullptr;

    line = {};
    printRecord(board.record());
    if (!ranToTheEnd) {
        std::fprintf(stderr, "tonquill sim: waiting for input failed\n");
    }
    const bool saved = saveMemory(board.memory());
    std::fflush(stdout);
    if (!ranToTheEnd) {
        return ExitDeviceError;
    }
    return saved ? ExitOk : ExitFileError;
}

bool SimCommand::openLine(BoardLine& line, sim::SimBoard& board, sim::EventLoop& loop,
                          const std::string* rawMidiPath, std::string& error) const {
    if (serial) {
        line.pty = sim::PtyLine::open(board, error);
        if (line.pty) {
            loop.watch(line.pty->descriptor(), [&line] { line.pty->onReadable(); });
        }
        return line.pty != nullptr;
    }
    if (rawMidiPath != nullptr) {
        line.rawMidi = sim::RawMidiLine::open(board, *rawMidiPath, error);
        if (line.rawMidi) {
            loop.watch(line.rawMidi->descriptor(), [&line, &loop] {
                std::string failure;
                if (!line.rawMidi->onReadable(failure)) {
                    std::fprintf(stderr, "tonquill sim: raw MIDI device %s: %s\n",
                                 line.rawMidi->path().c_str(), failure.c_str());
                    loop.fail();
                }
            });
        }
        return line.rawMidi != nullptr;
    }
    line.midi = sim::VirtualMidiPorts::open(board, loop, portNames(), error);
    return line.midi != nullptr;
}

void SimCommand::announce(const sim::BoardConfig& config, const BoardLine& line) const {
    std::printf("Simulated board: code 0x%02X, device %u, model %u, firmware %s\n", config.code,
                config.device, config.model, boardload::versionText(config.version).c_str());
    if (line.pty) {
        std::printf("serial port: %s\n", line.pty->slavePath().c_str());
    } else if (line.rawMidi) {
        std::printf("raw MIDI device: %s\n", line.rawMidi->path().c_str());
    } else if (receivePort.empty()) {
        std::printf("MIDI ports: \"%s\" (%s)\n",
                    midiName.empty() ? sim::VirtualMidiPorts::DefaultName : midiName.c_str(),
                    line.midi->systemName().c_str());
    } else {
        std::printf("MIDI ports: receives on \"%s\", sends on \"%s\" (%s)\n", receivePort.c_str(),
                    sendPort.c_str(), line.midi->systemName().c_str());
    }
    std::fflush(stdout);
}

} // namespace tonquill
