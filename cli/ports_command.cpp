#include "cli/ports_command.h"

#include "boardload/disk_files.h"
#include "boardload/json_text.h"
#include "boardload/loader_session.h"
#include "boardload/resources.h"
#include "cli/board_exit.h"
#include "cli/board_systems.h"
#include "cli/console_view.h"
#include "cli/one_line.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tonquill {

namespace {

// One of the loader's lists, with the entry its automatic choice picks.
struct PortList {
    std::vector<std::string> entries;  // by index: device names, or COM names
    std::vector<unsigned> numbers;     // serial ports: the COM number of each entry
    std::vector<std::string> paths;    // and the device behind it
    std::string noneText;              // what the loader lists when there is nothing
    std::optional<std::size_t> chosen; // the entry the automatic choice picks
};

PortList midiList(const std::vector<std::string>& names, boardload::Text noneText,
                  std::optional<int> chosen) {
    PortList list;
    list.entries = names;
    if (names.empty()) {
        list.noneText = oneLine(boardload::text(noneText));
    } else if (chosen) {
        list.chosen = static_cast<std::size_t>(*chosen);
    }
    return list;
}

PortList serialList(const boardload::DeviceLists& lists,
                    const std::optional<boardload::DeviceChoice>& choice,
                    const boardload::SerialSystem& serial) {
    PortList list;
    if (lists.serialPorts.empty()) {
        list.noneText = oneLine(boardload::text(boardload::Text::NoSerialPort));
    }
    for (const boardload::SerialEntry& port : lists.serialPorts) {
        // The path goes in a column of its own.
        list.entries.push_back("COM" + std::to_string(port.number));
        list.numbers.push_back(port.number);
        list.paths.push_back(serial.systemName(port.number));
    }
    if (choice && choice->kind == boardload::DeviceChoice::Kind::Serial) {
        list.chosen = static_cast<std::size_t>(choice->serialEntry);
    }
    return list;
}

void printList(const PortList& list, const char* heading) {
    std::printf("%s:\n", heading);
    if (list.entries.empty()) {
        std::printf("     %s\n", list.noneText.c_str());
    }
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        // An empty optional equals no index, so a list without a choice gets no mark.
        const char mark = list.chosen == i ? '*' : ' ';
        if (list.paths.empty()) {
            std::printf("  %c %2zu  %s\n", mark, i, list.entries[i].c_str());
        } else {
            std::printf("  %c %-6s %s\n", mark, list.entries[i].c_str(), list.paths[i].c_str());
        }
    }
}

std::string jsonMidiList(const PortList& list) {
    std::string out;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        out += (i == 0 ? "" : ", ") + std::string("{\"index\": ") + std::to_string(i) +
               ", \"name\": " + boardload::jsonText(list.entries[i]) + "}";
    }
    return "[" + out + "]";
}

std::string jsonSerialList(const PortList& list) {
    std::string out;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        out += (i == 0 ? "" : ", ") + std::string("{\"com\": ") + std::to_string(list.numbers[i]) +
               ", \"path\": " + boardload::jsonText(list.paths[i]) + "}";
    }
    return "[" + out + "]";
}

std::string jsonOrNull(std::optional<std::size_t> number) {
    return number ? std::to_string(*number) : "null";
}

void printJson(const PortList& outputs, const PortList& inputs, const PortList& serial,
               const std::string& board) {
    const std::optional<std::size_t> serialPort =
        serial.chosen ? std::optional<std::size_t>(serial.numbers[*serial.chosen]) : std::nullopt;
    const char* link = outputs.chosen ? "\"midi\"" : serialPort ? "\"serial\"" : "null";
    std::printf("{\"midiOutputs\": %s, \"midiInputs\": %s, \"serialPorts\": %s, "
                "\"automatic\": {\"link\": %s, \"midiOutput\": %s, \"midiInput\": %s, "
                "\"serialPort\": %s, \"board\": %s}}\n",
                jsonMidiList(outputs).c_str(), jsonMidiList(inputs).c_str(),
                jsonSerialList(serial).c_str(), link, jsonOrNull(outputs.chosen).c_str(),
                jsonOrNull(inputs.chosen).c_str(), jsonOrNull(serialPort).c_str(),
                board.empty() ? "null" : boardload::jsonText(board).c_str());
}

} // namespace

PortsCommand::PortsCommand(CLI::App& parent)
    : Subcommand(parent.add_subcommand(
          "ports", "List the MIDI outputs and inputs with their indices and the serial ports "
                   "with their COM names and device paths, as the loader window lists them; * "
                   "marks the devices its automatic choice picks (board commands use them "
                   "when no LINK is given), and the board answering there is named")) {
    command->add_flag("--json", json,
                      "Print one JSON object instead: midiOutputs and midiInputs ({index, "
                      "name}), serialPorts ({com, path}), and automatic: the link the automatic "
                      "choice takes (\"midi\", \"serial\" or null), its midiOutput, midiInput "
                      "and serialPort (COM number), and the board answering there");
}

int PortsCommand::run() {
    std::string problem;
    int code = ExitOk;
    std::unique_ptr<BoardSystems> systems = BoardSystems::open(LinkChoice{}, problem, code);
    if (!systems) {
        std::fprintf(stderr, "tonquill: %s\n", problem.c_str());
        return code;
    }
    boardload::LinkSystems& link = systems->link();
    ConsoleOptions options;
    options.quiet = true;
    ConsoleView view(ConsoleStreams::standard(), options, link.clock);
    boardload::DiskFileStore files;
    boardload::LoaderSession session(link, files, view);
    view.catchInterrupts();
    boardload::DeviceLook look;
    session.start([&] {
        look = session.lookForDevices();
        return look.selector;
    });
    const boardload::DeviceLists& lists = look.lists;
    const std::optional<boardload::DeviceChoice>& choice = look.choice;
    if (session.detectionResult &&
        session.detectionResult->outcome == boardload::Outcome::Stopped) {
        std::fprintf(stderr, "tonquill: %s\n", StoppedLookingText);
        return ExitAborted;
    }

    const bool midiChosen = choice && choice->kind == boardload::DeviceChoice::Kind::Midi;
    const PortList outputs =
        midiList(lists.midiOutputs, boardload::Text::NoMidiOutDevice,
                 midiChosen ? std::optional(choice->midiOutput) : std::nullopt);
    const PortList inputs = midiList(lists.midiInputs, boardload::Text::NoMidiInDevice,
                                     midiChosen ? std::optional(choice->midiInput) : std::nullopt);
    const PortList serial = serialList(lists, choice, link.serial);
    const std::string board = oneLine(session.boardInfoText);
    if (json) {
        printJson(outputs, inputs, serial, board);
        return ExitOk;
    }
    printList(outputs, "MIDI outputs");
    printList(inputs, "MIDI inputs");
    printList(serial, "Serial ports");
    if (!board.empty()) {
        std::printf("On the marked devices: %s\n", board.c_str());
    }
    return ExitOk;
}

} // namespace tonquill
