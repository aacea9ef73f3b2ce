#include "cli/tonquill_app.h"

#include "cli/board_exit.h"
#include "cli/identify_command.h"
#include "cli/ports_command.h"
#include "cli/preset_command.h"
#include "cli/reboot_command.h"
#ifndef _WIN32
#include "cli/sim_command.h"
#endif
#include "cli/subcommand.h"
#include "cli/upload_command.h"
#include "version/version.h"

#include <cstdio>
#include <optional>
#include <string>

namespace tonquill {

namespace {

// "tonquill preset: unknown command frob (commands: show, write)" when a word stands where a
// command is wanted, which CLI11 reports as a command missing; nothing otherwise.
std::optional<std::string> unknownCommandText(const CLI::App& app) {
    // The command given last: CLI11 lists the commands it parsed.
    const CLI::App* wanting = &app;
    while (!wanting->get_subcommands().empty()) {
        wanting = wanting->get_subcommands().front();
    }
    const std::vector<std::string> rest = wanting->remaining();
    if (wanting->get_require_subcommand_min() == 0 || rest.empty() ||
        rest.front().starts_with('-')) {
        return std::nullopt;
    }
    std::string path = wanting->get_name();
    for (const CLI::App* parent = wanting->get_parent(); parent != nullptr;
         parent = parent->get_parent()) {
        path = parent->get_name() + " " + path;
    }
    std::string commands;
    for (const CLI::App* sub : wanting->get_subcommands({})) {
        commands += (commands.empty() ? "" : ", ") + sub->get_name();
    }
    return path + ": unknown command " + rest.front() + " (commands: " + commands + ")";
}

} // namespace

int runTonquill(int argc, const char* const* argv) {
    CLI::App app{"Command-line face of the Tonquill tools: presets, and the boards they go to."};
    app.name("tonquill");
    app.require_subcommand(1);
    app.set_version_flag("--version", versionLine("tonquill"), "Print the version and exit");

    // The subcommands. Adding one: a Subcommand class in a file pair of its own under cli/,
    // listed in cli/CMakeLists.txt, and one line here.
    SubcommandList subcommands;
    subcommands.push_back(std::make_unique<PresetCommand>(app));
    subcommands.push_back(std::make_unique<PortsCommand>(app));
    subcommands.push_back(std::make_unique<IdentifyCommand>(app));
    subcommands.push_back(std::make_unique<UploadCommand>(app));
    subcommands.push_back(std::make_unique<RebootCommand>(app));
#ifndef _WIN32
    // The board in a process of its own is reached through Linux's devices only.
    subcommands.push_back(std::make_unique<SimCommand>(app));
#endif
    app.footer(BoardExitCodesHelp);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
            if (const std::optional<std::string> unknown = unknownCommandText(app)) {
                std::fprintf(stderr, "%s\n", unknown->c_str());
                return ExitUsage;
            }
        }
        // Prints the help text or the version (asked for: exit 0) or what was wrong with the
        // command line.
        return app.exit(error) == 0 ? ExitOk : ExitUsage;
    }
    return runChosen(subcommands);
}

} // namespace tonquill
