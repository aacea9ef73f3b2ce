#include "tests/soak/scenario.h"

#include "boardload/text_format.h"
#include "testing/upload_files.h"
#include "tests/soak/expectation.h"

#include <algorithm>
#include <array>

namespace soak {

namespace {

using boardload::format;
using boardload::testing::putU16;
using boardload::testing::putU32;

// Boards of the soak with what the board table says of them.
struct BoardChoice {
    std::uint8_t model;
    std::uint8_t device;
    bool unnamed = false;
    std::uint32_t tablePacketSize = 0;
    bool shortForm = false;
    bool versionZero = false; // the row's settings need version 0
};

constexpr std::array<BoardChoice, 9> boards = {{
    {7, 5},                    // named for any device
    {30, 17},                  // named for its one device
    {99, 5, true},             // no row
    {30, 18, true},            // a row for another device
    {9, 3, false, 124, true},  // short packet form
    {26, 1, false, 124, true}, // short packet form
    {20, 20, false, 32, false, true},
    {22, 2, false, 32, false, true},
    {20, 20}, // the same row without version 0: no settings
}};

class Draw {
public:
    explicit Draw(std::uint64_t seed) : engine(seed) {}
    bool chance(double p) { return std::bernoulli_distribution(p)(engine); }
    std::uint32_t between(std::uint32_t low, std::uint32_t high) {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(engine);
    }
    template <typename T> const T& pick(const std::vector<T>& values) {
        return values[between(0, static_cast<std::uint32_t>(values.size() - 1))];
    }
    std::uint8_t byte() { return static_cast<std::uint8_t>(between(0, 255)); }

private:
    std::mt19937_64 engine;
};

std::uint8_t drawCode(Draw& draw, const BoardChoice& choice) {
    if (choice.shortForm) {
        // Wire codes whose low bits are not 0, so that the log tells erase commands from
        // short-form packets (whose fourth byte carries command 0 in its low bits).
        return draw.pick<std::uint8_t>({0x01, 0x05, 0x85});
    }
    switch (draw.between(0, 5)) {
    case 0:
        return static_cast<std::uint8_t>(draw.between(0, 1)); // RAM
    case 1:
        return static_cast<std::uint8_t>(draw.between(2, 0x3F)); // flash, no size announced
    case 2:
        // Announces a size outside 2..256: the size stays, packets stay whole.
        return draw.pick<std::uint8_t>({0x80, 0x89, 0x8F, 0x9F, 0xA0});
    default:
        return static_cast<std::uint8_t>(0x80 | draw.between(1, 8) | (draw.chance(0.2) ? 0x20 : 0));
    }
}

std::uint32_t drawDataPacketSize(Draw& draw) {
    if (draw.chance(0.5)) {
        return draw.pick<std::uint32_t>({2, 3, 7, 64, 124, 127, 128, 255, 256});
    }
    return draw.between(2, 256);
}

// A flash sector start at or above the lowest data address in the given period of the layout.
std::uint32_t drawSectorStart(Draw& draw, std::uint32_t period) {
    switch (draw.between(0, 3)) {
    case 0:
        return period + 0x1000 * draw.between(period == 0 ? 4 : 0, 7);
    case 1:
        return period + 0x1F8000 + 0x1000 * draw.between(0, 7);
    default:
        return period + 0x8000 * draw.between(1, 62);
    }
}

// Whether the transfer writes into the flash: the window's choice, or the board's when the user
// agrees to switch from RAM.
bool writesFlash(const Scenario& scenario) {
    return comboMemoryType(scenario) == 1 || (scenario.chooseRam && !scenario.keepRam);
}

// Where a file of that many bytes goes: a sector start where the window validates with the
// flash, else anywhere below the highest destination; within the flash when the transfer writes
// there (the loader refuses a file that runs past its end).
std::uint32_t drawDestination(Draw& draw, const Scenario& scenario, std::size_t bytes) {
    const bool sectorStartNeeded = comboMemoryType(scenario) == 1;
    const bool intoFlash = writesFlash(scenario);
    while (true) {
        const std::uint32_t start =
            sectorStartNeeded || draw.chance(0.3)
                ? drawSectorStart(draw, intoFlash ? 0 : 0x200000 * draw.between(0, 15))
                : draw.between(0x4000, intoFlash ? 0x1FFFFF : 0x1FFFFFF);
        if (!intoFlash || start + (bytes + 1) / 2 <= 0x200000) {
            return start;
        }
    }
}

// At most this many packets, so that a run stays short at small packet sizes.
constexpr std::uint32_t maxPackets = 300;

std::size_t drawPlainSize(Draw& draw, std::uint32_t packetSize) {
    const std::size_t cap = 2 * std::size_t{packetSize} * maxPackets;
    std::size_t size = 0;
    switch (draw.between(0, 9)) {
    case 0:
        size = 0;
        break;
    case 1:
        size = draw.between(1, 3);
        break;
    case 2:
        // Around a packet boundary.
        size = 2 * std::size_t{packetSize} * draw.between(1, 3) + draw.between(0, 2) - 1;
        break;
    case 3:
    case 4:
    case 5:
        size = draw.between(4, 600);
        break;
    case 6:
    case 7:
    case 8:
        size = draw.between(601, 9000);
        break;
    default:
        size = draw.between(9001, 70000);
        break;
    }
    return std::min(size, cap);
}

Bytes randomBytes(Draw& draw, std::size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes) {
        b = draw.byte();
    }
    return bytes;
}

SoakFile plainFile(Draw& draw, const Scenario& scenario) {
    SoakFile file;
    file.name = "soak.bin";
    file.bytes = randomBytes(draw, drawPlainSize(draw, expectedPacketSize(scenario)));
    // Neither a firmware image ("RD"), a preset (B9 F6), a bank ("Bank") nor a tag table (00 00).
    if (!file.bytes.empty()) {
        const std::uint8_t first = file.bytes[0];
        if (first == 'R' || first == 0xB9 || first == 'B' || first == 0) {
            file.bytes[0] = 0x11;
        }
    }
    file.destination = drawDestination(draw, scenario, file.bytes.size());
    file.typedDestination = file.destination;
    return file;
}

SoakFile presetFile(Draw& draw) {
    SoakFile file;
    file.kind = FileKind::Preset;
    file.name = "soak.TQP";
    file.bytes.assign(116, 0);
    putU32(file.bytes, 0, 0x0001F6B9);
    for (std::size_t record = 1; record < 27; ++record) {
        file.bytes[4 * record] = static_cast<std::uint8_t>(record);
        file.bytes[4 * record + 1] = 0xF6;
        putU16(file.bytes, 4 * record + 2, static_cast<std::uint16_t>(draw.between(0, 0xFFFF)));
    }
    putU32(file.bytes, 108, 0xEEEEFFFF);
    putU32(file.bytes, 112, 0xFFFFFFFF);
    file.destination = 0x70000;
    return file;
}

// A bank with its destination in the header and a program table: the programs before the
// chosen one point at an unused word (0xFFFF), the chosen one at its bank number. Without the
// table's end marker the bank selects bank 0, program 0.
SoakFile bankFile(Draw& draw, const Scenario& scenario) {
    SoakFile file;
    file.kind = FileKind::Bank;
    file.name = "soak.TQB";
    file.bytes = randomBytes(draw, draw.between(3100, 9000));
    file.bytes[0] = 'B';
    file.bytes[1] = 'a';
    file.bytes[2] = 'n';
    file.bytes[3] = 'k';
    const bool defaultPlace = draw.chance(0.2);
    file.destination = defaultPlace ? 0x80000 : drawDestination(draw, scenario, file.bytes.size());
    putU32(file.bytes, 4, defaultPlace ? 0 : file.destination);
    file.bytes[146] = '0';
    file.bytes[147] = '0';
    file.bytes[148] = '3';
    file.bytes[149] = '3';
    putU16(file.bytes, 464, 0); // no entries: the marker sits right at 462
    if (draw.chance(0.2)) {
        putU16(file.bytes, 462, 0x1234);
        file.selection = BankSelection{0, 0};
        return file;
    }
    putU16(file.bytes, 462, 0xFFFF);
    const auto program = static_cast<std::uint8_t>(draw.between(0, 127));
    const auto bank = static_cast<std::uint8_t>(draw.between(0, 0x7F));
    putU16(file.bytes, 2000, 0xFFFF);
    putU16(file.bytes, 3000, bank);
    for (unsigned i = 0; i < 128; ++i) {
        putU16(file.bytes, 498 + 2 * i, i < program ? 1000 : 1500);
    }
    file.selection = BankSelection{bank, program};
    return file;
}

sim::Reply drawFailingReply(Draw& draw) {
    switch (draw.between(0, 3)) {
    case 0:
        return sim::Reply::withStatus(sim::Reply::StatusNack);
    case 1:
        return sim::Reply::withStatus(sim::Reply::StatusAbort);
    case 2:
        return sim::Reply::silence();
    default: {
        // Any other status, 05..07 excepted.
        auto status = static_cast<std::uint8_t>(draw.between(0, 0x7C));
        return sim::Reply::withStatus(status >= 5 ? static_cast<std::uint8_t>(status + 3) : status);
    }
    }
}

// Keeps a slow erasure clear of the end of the loader's erase wait: either well within or well
// beyond it, never a photo finish.
void drawSlowErase(Draw& draw, Scenario& scenario) {
    const Expectation plain = expect(scenario);
    if (!plain.erases) {
        return;
    }
    const std::uint32_t work = plain.sectors * scenario.board.eraseMillisPerSector;
    std::uint32_t slow = draw.between(0, plain.eraseWaitMs + 5000);
    const std::uint32_t total = work + slow;
    if (total + 300 > plain.eraseWaitMs && total < plain.eraseWaitMs + 300) {
        slow += 600;
    }
    scenario.faults.slowEraseMillis = slow;
}

void drawFaults(Draw& draw, Scenario& scenario) {
    sim::FaultPlan& faults = scenario.faults;
    faults.foreignAnswerFirst = draw.chance(0.25);
    faults.strayRealTime = draw.chance(0.25);
    if (draw.chance(0.2)) {
        faults.eraseReply = drawFailingReply(draw);
    }
    faults.nackEveryPacket = draw.chance(0.04);
    const Expectation plain = expect(scenario);
    const std::uint32_t packets =
        plain.packetSize == 0 ? 1 : (plain.words + plain.packetSize - 1) / plain.packetSize;
    for (std::uint32_t n = draw.pick<std::uint32_t>({0, 0, 0, 1, 1, 2, 3}); n > 0; --n) {
        sim::PacketFault fault;
        fault.packet = draw.between(1, std::max<std::uint32_t>(1, std::min(packets, 12u)));
        fault.reply = drawFailingReply(draw);
        fault.times = fault.reply == sim::Reply::withStatus(sim::Reply::StatusNack)
                          ? draw.pick<std::uint32_t>({1, 2, 5, 19, 20, 21, 25})
                          : draw.between(1, 2);
        faults.packetFaults.push_back(fault);
    }
    if (draw.chance(0.15)) {
        drawSlowErase(draw, scenario);
    }
}

std::string replyName(const sim::Reply& reply) {
    return reply.kind == sim::Reply::Kind::Silent ? "silence" : format("%02X", reply.status);
}

} // namespace

Scenario randomScenario(std::uint64_t seed, boardload::LinkKind link) {
    Draw draw(seed);
    Scenario scenario;
    scenario.seed = seed;
    scenario.link = link;
    const BoardChoice& choice = boards[draw.between(0, boards.size() - 1)];
    sim::BoardConfig& board = scenario.board;
    board.model = choice.model;
    board.device = choice.device;
    board.code = drawCode(draw, choice);
    board.version = choice.versionZero ? 0 : 0x312E3035;
    board.shortPacketForm = choice.shortForm;
    board.eraseMillisPerSector = draw.between(1, 60);
    board.answersBaudSwap = link == boardload::LinkKind::Serial && draw.chance(0.5);
    scenario.unnamedBoard = choice.unnamed;
    scenario.tablePacketSize = choice.tablePacketSize;
    if (link == boardload::LinkKind::Midi) {
        if (draw.chance(0.3)) {
            scenario.midiSpeed = sim::LinkSpeed::midiCable();
        }
    } else {
        scenario.serialAtLineRate = draw.chance(0.3);
    }
    scenario.dataPacketSize = drawDataPacketSize(draw);
    const bool flashCode = board.code != 0 && board.code != 1;
    if (scenario.unnamedBoard && flashCode && draw.chance(0.4)) {
        scenario.chooseRam = true;
        scenario.keepRam = draw.chance(0.6);
    }

    // Without an identity the window keeps flash, and the user has no reason to choose.
    scenario.faults.noIdentityReply = draw.chance(0.05);
    if (scenario.faults.noIdentityReply) {
        scenario.chooseRam = false;
    }
    // The destination follows the memory type the window validates with.
    switch (draw.between(0, 9)) {
    case 0:
        scenario.file = presetFile(draw);
        break;
    case 1:
    case 2:
        scenario.file = bankFile(draw, scenario);
        break;
    default:
        scenario.file = plainFile(draw, scenario);
        break;
    }
    drawFaults(draw, scenario);
    if (draw.chance(0.06)) {
        scenario.escapeAtPoll = draw.between(1, 12);
    }
    return scenario;
}

std::string Scenario::describe() const {
    std::string text =
        format("seed %llu, %s link%s; board code 0x%02X device %u model %u%s%s",
               static_cast<unsigned long long>(seed),
               link == boardload::LinkKind::Midi ? "MIDI" : "serial",
               serialAtLineRate || midiSpeed.bytesPerSecond != 0 ? " (paced)" : "", board.code,
               board.device, board.model, board.shortPacketForm ? ", short packets" : "",
               board.answersBaudSwap ? ", agrees to 115200 baud" : "");
    text += format("; erase %u ms a sector; packet size %u", board.eraseMillisPerSector,
                   dataPacketSize);
    if (chooseRam) {
        text += keepRam ? "; user keeps RAM" : "; user chooses RAM, then flash";
    }
    text += format("; file %s of %zu bytes to 0x%X", file.name.c_str(), file.bytes.size(),
                   file.destination);
    text += "; faults:";
    if (faults.noIdentityReply) {
        text += " no identity reply";
    }
    if (faults.eraseReply) {
        text += " erase answered " + replyName(*faults.eraseReply);
    }
    if (faults.slowEraseMillis != 0) {
        text += format(" erase %u ms slower", faults.slowEraseMillis);
    }
    if (faults.nackEveryPacket) {
        text += " NACK to every packet";
    }
    for (const sim::PacketFault& fault : faults.packetFaults) {
        text += format(" packet %u answered %s %u times", fault.packet,
                       replyName(fault.reply).c_str(), fault.times);
    }
    if (faults.foreignAnswerFirst) {
        text += " answers for another board first";
    }
    if (faults.strayRealTime) {
        text += " stray real-time bytes";
    }
    if (escapeAtPoll) {
        text += format("; Escape at poll %u", *escapeAtPoll);
    }
    return text;
}

} // namespace soak
