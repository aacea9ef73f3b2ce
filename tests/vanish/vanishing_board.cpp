#include "vanishing_board.h"

#include "protocol.h"

#include <csignal>
#include <regex>

namespace vanish {

namespace {

std::vector<std::string> simArguments(BoardProcess::Link link, std::vector<std::string> options) {
    std::vector<std::string> arguments = {"sim"};
    if (link == BoardProcess::Link::Midi) {
        arguments.insert(arguments.end(), {"--midi", BoardPortName});
    } else {
        arguments.emplace_back("--serial");
    }
    arguments.insert(arguments.end(), options.begin(), options.end());
    return tonquill::testing::tonquill(arguments);
}

} // namespace

BoardProcess::BoardProcess(Link link, std::vector<std::string> options)
    : process(simArguments(link, std::move(options))) {
    const char* announcement = link == Link::Midi ? "MIDI ports: " : "serial port: ";
    const std::string line = process.waitForLine(announcement, std::chrono::seconds(20));
    up = !line.empty();
    if (up && link == Link::Serial) {
        path = line.substr(line.find(announcement) + std::string(announcement).size());
    }
}

std::string BoardProcess::vanish() {
    process.signal(SIGKILL);
    return process.finish(std::chrono::seconds(20)).out;
}

Bytes longPlainFile() {
    Bytes bytes = boardload::testing::plainData(0x20000);
    bytes[0] = 0x11; // neither a firmware image, a preset, a bank nor a tag table
    return bytes;
}

RealLoader::RealLoader(boardload::MidiSystem& midi, boardload::SerialSystem& serial) {
    dialog = std::make_unique<boardload::LoaderDialog>(
        boardload::LinkSystems{midi, serial, clock, &scripted});
    scripted.open(*dialog);
}

std::string RealLoader::upload(const std::string& path, const std::string& destination,
                               std::uint32_t packetSize, unsigned vanishAfterPackets,
                               std::function<void()> vanish) {
    scripted.drop({path});
    scripted.type(boardload::IdDestinationField, destination);
    boardload::SetDataPacketSize(packetSize);
    if (vanishAfterPackets != 0) {
        // One message is taken after the erase answer, then one after each accepted packet.
        for (unsigned i = 0; i < vanishAfterPackets; ++i) {
            scripted.queueMessage(boardload::PendingMessage::Other);
        }
        scripted.queueMessage(boardload::PendingMessage::Other, std::move(vanish));
    }
    scripted.click(boardload::IdUpdateButton);
    return scripted.controlText(boardload::IdStatusBox);
}

void RealLoader::refresh() {
    scripted.click(boardload::IdRefreshButton);
}

bool matchesWithElapsed(const std::string& text, const std::string& pattern) {
    std::string expression;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "%T") == 0) {
            expression += "(in less than 1 second|in [0-9]+ s)";
            ++i;
        } else if (std::string("\\^$.|?*+()[]{}").find(pattern[i]) != std::string::npos) {
            expression += std::string("\\") + pattern[i];
        } else {
            expression += pattern[i];
        }
    }
    return std::regex_match(text, std::regex(expression));
}

} // namespace vanish
