#include "cli/ports_command.h"

#include "boardload/disk_files.h"
#include "boardload/json_text.h"
#include "boardload/loader_dialog.h"
#include "cli/board_exit.h"
#include "cli/board_systems.h"
#include "cli/console_host.h"
#include "cli/one_line.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tonquill {

namespace {

// One of the window's lists as it stands after detection.
struct PortList {
    std::vector<std::string> entries;  // by index: device names, or COM names
    std::vector<unsigned> numbers;     // serial ports: the COM number of each entry
    std::vector<std::string> paths;    // and the device behind it
    std::string noneText;              // what the window lists when there is nothing
    std::optional<std::size_t> chosen; // the entry the automatic choice picks
};

PortList midiList(const ConsoleHost& host, int comboId, unsigned devices, bool midiChosen) {
    PortList list;
    if (devices == 0) {
        list.noneText = oneLine(host.comboItem(comboId, 0));
        return list;
    }
    for (int i = 0; i < host.comboCount(comboId); ++i) {
        list.entries.push_back(host.comboItem(comboId, i));
    }
    const int selected = host.comboSelection(comboId);
    if (midiChosen && selected >= 0) {
        list.chosen = static_cast<std::size_t>(selected);
    }
    return list;
}

PortList serialList(const ConsoleHost& host, const boardload::SerialSystem& serial) {
    PortList list;
    const int selected = host.comboSelection(boardload::IdSerialCombo);
    for (int i = 0; i < host.comboCount(boardload::IdSerialCombo); ++i) {
        const std::string entry = host.comboItem(boardload::IdSerialCombo, i);
        unsigned number = 0;
        if (std::sscanf(entry.c_str(), "COM%u", &number) != 1) {
            list.noneText = oneLine(entry);
            continue;
        }
        if (i == selected && host.isChecked(boardload::IdSerialRadio)) {
            list.chosen = list.entries.size();
        }
        // The path goes in a column of its own.
        list.entries.push_back("COM" + std::to_string(number));
        list.numbers.push_back(number);
        list.paths.push_back(serial.systemName(number));
    }
    return list;
}

void printList(const PortList& list, const char* heading) {
    std::printf("%s:\n", heading);
    if (list.entries.empty()) {
        std::printf("     %s\n", list.noneText.c_str());
    }
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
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
    ConsoleHost host(ConsoleStreams::standard(), options, link.clock);
    link.messages = &host;
    boardload::DiskFileStore files;
    boardload::LoaderDialog window(link, files);
    host.catchInterrupts();
    host.open(window);
    if (window.session().detectionResult &&
        window.session().detectionResult->outcome == boardload::Outcome::Stopped) {
        std::fprintf(stderr, "tonquill: %s\n", StoppedLookingText);
        return ExitAborted;
    }

    const bool midiChosen = host.isChecked(boardload::IdMidiRadio);
    const PortList outputs =
        midiList(host, boardload::IdMidiOutCombo, link.midi.outputCount(), midiChosen);
    const PortList inputs =
        midiList(host, boardload::IdMidiInCombo, link.midi.inputCount(), midiChosen);
    const PortList serial = serialList(host, link.serial);
    const std::string board = oneLine(window.session().boardInfoText);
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
