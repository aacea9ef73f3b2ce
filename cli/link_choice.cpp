/*
 * Defines the options that name a board's link, splits repeated ones into a choice per board, and
 * looks up MIDI devices by index or name. addLinkOptions binds the options to a LinkChoice and
 * sets which need or exclude each other, so the other methods can count on MIDI, serial and
 * simulated links not being mixed. findDevice works on a list of names from the caller and returns
 * either an index or the text of the problem.
 */
#include "cli/link_choice.h"

#include "boardload/text_format.h"
#include "cli/counted.h"
#include "cli/option_checks.h"

#include <algorithm>
#include <cctype>

namespace tonquill {

namespace {

std::string upper(std::string text) {
    // The lambda takes unsigned char because toupper is undefined for negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool allDigits(const std::string& text) {
    // all_of is true for an empty range, so empty text is ruled out first.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

sim::BoardWordsReading readSimBoard(std::string_view words) {
    // The words change a default board behind a MIDI cable; what they leave out keeps these
    // values.
    return sim::readBoardWords(words, {sim::BoardConfig{}, sim::LinkSpeed::midiCable()});
}

// A script is told the word it got wrong before any board is made.
const CLI::Validator BoardWords([](std::string& text) { return readSimBoard(text).error; }, "");

} // namespace

std::size_t LinkChoice::boardsNamed() const {
    // Serial and MIDI options exclude each other, so one of the sizes is 0 and the larger is the
    // count: two --serial options give 2.
    return std::max(midiOuts.size(), serialPaths.size());
}

std::vector<LinkChoice> LinkChoice::eachBoard() const {
    std::vector<LinkChoice> boards;
    for (std::size_t i = 0; i < midiOuts.size() && i < midiIns.size(); ++i) {
        LinkChoice board;
        // emplace_back returns the new element, so the single field and the one-entry list get the
        // same text, and boardsNamed() of each result is 1.
        board.midiOut = board.midiOuts.emplace_back(midiOuts[i]);
        board.midiIn = board.midiIns.emplace_back(midiIns[i]);
        boards.push_back(board);
    }
    for (const std::string& path : serialPaths) {
        LinkChoice board;
        board.serialPath = board.serialPaths.emplace_back(path);
        boards.push_back(board);
    }
    return boards;
}

sim::BoardWordsReading LinkChoice::simulatedBoard() const {
    return readSimBoard(simBoardWords);
}

const char* const LinkHelp =
    "LINK: --midi-out INDEX|TEXT --midi-in INDEX|TEXT (TEXT: a case-insensitive part of the "
    "device name; the two go together), --serial PATH (a tty device; on Windows a COM port), "
    "--sim [--sim-board WORDS] (the simulated board, in this process), or nothing: the loader "
    "window's automatic "
    "choice of MIDI devices (see `tonquill ports`).";

namespace {

// One option of a LINK device: bound to its one value, or with severalBoards to the values of
// each time it is given.
CLI::Option* addDeviceOption(CLI::App& command, const char* name, std::string& one,
                             std::vector<std::string>& several, bool severalBoards,
                             const std::string& help) {
    // Without allow_extra_args(false) an option bound to a vector would also take the arguments
    // after its value; here each use takes exactly one.
    CLI::Option* option =
        severalBoards ? command.add_option(name, several, help + " (again for each further board)")
                            ->allow_extra_args(false)
                      : command.add_option(name, one, help);
    // Empty texts would leave the choice to the window: a script whose variable is empty is told.
    return option->check(NonEmpty);
}

} // namespace

void addLinkOptions(CLI::App& command, LinkChoice& choice, bool severalBoards) {
    auto* out =
        addDeviceOption(command, "--midi-out", choice.midiOut, choice.midiOuts, severalBoards,
                        "MIDI output to the board: its index or a part of its name")
            ->type_name("INDEX|TEXT");
    auto* in = addDeviceOption(command, "--midi-in", choice.midiIn, choice.midiIns, severalBoards,
                               "MIDI input from the board: its index or a part of its name")
                   ->type_name("INDEX|TEXT");
    auto* serial =
        addDeviceOption(
            command, "--serial", choice.serialPath, choice.serialPaths, severalBoards,
            "Serial device the board is attached to (e.g. /dev/ttyUSB0; COM5 on Windows)")
            ->type_name("PATH");
    if (severalBoards) {
        // Runs once the command is parsed and writes to choice by reference, so choice must
        // outlive the parsing. A later callback() on the same command would replace it.
        command.callback([&choice] {
            // The needs() rules below only see that both options are present: two outputs with one
            // input pass them and are caught here.
            if (choice.midiOuts.size() != choice.midiIns.size()) {
                throw CLI::ValidationError(
                    "--midi-out and --midi-in",
                    "each --midi-out needs its --midi-in, given in the same order");
            }
            // The first of each list also fills the single field, so midi() and serial() work the
            // same with repeated options.
            choice.midiOut = choice.midiOuts.empty() ? std::string() : choice.midiOuts.front();
            choice.midiIn = choice.midiIns.empty() ? std::string() : choice.midiIns.front();
            choice.serialPath =
                choice.serialPaths.empty() ? std::string() : choice.serialPaths.front();
        });
    }
    auto* sim = command.add_flag("--sim", choice.simulated,
                                 "Talk to the simulated board in this process (no hardware)");
    command
        .add_option("--sim-board", choice.simBoardWords,
                    "The simulated board of --sim, in words joined by commas: the board options "
                    "of `tonquill sim` without their dashes (code=X, device=N, model=N, "
                    "version=V, erase-ms=MS, restart-ms=MS, firmware-address=ADDRESS, "
                    "short-packets, baud-swap; device=24,version=1.05, say), and link=cable (a "
                    "MIDI cable's speed, the default) or link=usb (a USB board's, only latency)")
        ->type_name("WORDS")
        ->check(BoardWords)
        ->needs(sim);
    // needs() works in one direction, so the pair takes two calls; excludes() covers both
    // directions with one.
    out->needs(in);
    in->needs(out);
    serial->excludes(out)->excludes(in)->excludes(sim);
    sim->excludes(out)->excludes(in);
}

DeviceMatch findDevice(const std::vector<std::string>& names, const std::string& wanted,
                       const char* what) {
    // Digits alone are an index counted from 0 and are not searched for in names: with two
    // devices, 1 is the last and 2 gives the error, even if a name contains a 2.
    if (allDigits(wanted)) {
        const unsigned long index = std::stoul(wanted);
        if (index < names.size()) {
            return {static_cast<int>(index), {}, false};
        }
        return {std::nullopt,
                boardload::format("There is no MIDI %s %s (%s listed).", what, wanted.c_str(),
                                  counted(names.size(), what).c_str())};
    }
    const std::string key = upper(wanted);
    std::vector<int> parts;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name = upper(names[i]);
        // A whole match returns at once, whatever parts were collected: for "usb midi" among "USB
        // MIDI 2" and "USB MIDI" the answer is index 1. Of two equal names the first wins.
        if (name == key) {
            return {static_cast<int>(i), {}};
        }
        if (name.find(key) != std::string::npos) {
            parts.push_back(static_cast<int>(i));
        }
    }
    if (parts.size() == 1) {
        return {parts.front(), {}};
    }
    if (parts.empty()) {
        return {std::nullopt,
                boardload::format("No MIDI %s has \"%s\" in its name.", what, wanted.c_str())};
    }
    std::string problem =
        boardload::format("Several MIDI %ss have \"%s\" in their names:", what, wanted.c_str());
    // Lists each candidate with its index, which can be given in place of the text to pick one.
    for (const int i : parts) {
        problem += boardload::format("\n  %d: %s", i, names[static_cast<std::size_t>(i)].c_str());
    }
    return {std::nullopt, problem, true};
}

} // namespace tonquill
