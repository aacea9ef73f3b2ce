#include "cli/ports_command.h"

#include "boardload/loader_dialog.h"
#include "cli/board_systems.h"
#include "cli/console_host.h"

#include <cstdio>
#include <string>

namespace tonquill {

namespace {

// A list entry on one line; the window's "none" texts run over two.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

void printList(const ConsoleHost& host, const char* heading, int comboId, unsigned devices,
               bool chosen) {
    std::printf("%s:\n", heading);
    if (devices == 0) {
        std::printf("     %s\n", oneLine(host.comboItem(comboId, 0)).c_str());
        return;
    }
    const int selected = host.comboSelection(comboId);
    for (int i = 0; i < host.comboCount(comboId); ++i) {
        std::printf("  %c %2d  %s\n", chosen && i == selected ? '*' : ' ', i,
                    host.comboItem(comboId, i).c_str());
    }
}

} // namespace

PortsCommand::PortsCommand(CLI::App& parent)
    : Subcommand(parent.add_subcommand(
          "ports", "List the MIDI outputs and inputs with their indices and the serial ports "
                   "with their COM names and device paths, as the loader window lists them; * "
                   "marks the devices its automatic choice picks (board commands use them "
                   "when no LINK is given), and the board answering there is named")) {}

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
    boardload::LoaderDialog window(link);
    host.open(window);

    const bool midiChosen = host.isChecked(boardload::IdMidiRadio);
    printList(host, "MIDI outputs", boardload::IdMidiOutCombo, link.midi.outputCount(), midiChosen);
    printList(host, "MIDI inputs", boardload::IdMidiInCombo, link.midi.inputCount(), midiChosen);

    std::printf("Serial ports:\n");
    const bool serialChosen = host.isChecked(boardload::IdSerialRadio);
    const int serialSelected = host.comboSelection(boardload::IdSerialCombo);
    for (int i = 0; i < host.comboCount(boardload::IdSerialCombo); ++i) {
        const std::string entry = host.comboItem(boardload::IdSerialCombo, i);
        unsigned number = 0;
        if (std::sscanf(entry.c_str(), "COM%u", &number) != 1) {
            std::printf("     %s\n", oneLine(entry).c_str());
            continue;
        }
        std::printf("  %c %-6s %s\n", serialChosen && i == serialSelected ? '*' : ' ',
                    entry.c_str(), systems->serialDevicePath(number).c_str());
    }
    if (!window.boardInfoText.empty()) {
        std::printf("On the marked devices: %s\n", oneLine(window.boardInfoText).c_str());
    }
    return ExitOk;
}

} // namespace tonquill
