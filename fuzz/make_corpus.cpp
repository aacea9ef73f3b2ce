// Writes the seed corpora of the fuzz targets into <folder>/<target>/: real inputs made by the
// project's own writers and message builders (preset files, firmware images, bank files, the
// loader's messages, the board's replies), and inputs crafted to reach each rule of the code
// under test. The seeds are committed; run this again after changing one:
//     cmake --build --preset fuzz --target make_corpus && build/fuzz/fuzz/make_corpus fuzz/corpus

#include "boardload/protocol.h"
#include "presetedit/preset_file.h"
#include "presetedit/preset_state.h"
#include "testing/sim_fixture.h"
#include "testing/upload_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Seeds = std::map<std::string, Bytes>;
namespace bt = boardload::testing;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes textBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The end is clamped to the size, the start is not: a 17-byte message cut in fives gives 5, 5, 5
// and 2 bytes.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t to) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(std::min(to, bytes.size())));
}

// Pieces of byte_pieces.h, the form both byte-stream targets read; a message
// longer than maxPiece goes in several pieces, the first after the delay.
Bytes pieces(const std::vector<Bytes>& messages, std::uint8_t delayMs, std::size_t maxPiece,
             std::uint8_t lengthFlags = 0) {
    // maxPiece must be 1 to 127: 0 would never advance, and a longer piece would spill into the
    // flag bit of its length byte. An empty message adds no piece.
    Bytes out;
    for (const Bytes& message : messages) {
        for (std::size_t at = 0; at < message.size(); at += maxPiece) {
            const Bytes piece = slice(message, at, at + maxPiece);
            out.push_back(at == 0 ? delayMs : 0);
            // With lengthFlags 0x80 a 17-byte piece gets 0x91: length 17, flag set.
            out.push_back(static_cast<std::uint8_t>(piece.size() | lengthFlags));
            out.insert(out.end(), piece.begin(), piece.end());
        }
    }
    return out;
}

void writeCorpus(const std::filesystem::path& root, const std::string& target, const Seeds& seeds) {
    const std::filesystem::path folder = root / target;
    // The folder is emptied first, so a renamed or dropped seed leaves no old file behind; inputs
    // added there by hand or by a fuzzing run go as well.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::printf("%s: %zu seeds\n", target.c_str(), seeds.size());
}

// ---- Preset files ----------------------------------------------------------------------------

Bytes record(std::uint8_t number, std::uint16_t value) {
    // The value goes low byte first: record(0x13, 0x8000) gives 13 F6 00 80.
    return {number, 0xF6, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

Bytes presetBytes(const presetedit::PresetState& state) {
    const presetedit::PresetFileBytes bytes = presetedit::presetFileBytes(state);
    return Bytes(bytes.begin(), bytes.end());
}

Seeds presetSeeds() {
    using namespace presetedit;
    const Bytes header = {0xB9, 0xF6, 0x01, 0x00};
    const Bytes separator = {0xFF, 0xFF, 0xEE, 0xEE};
    const Bytes end = {0xFF, 0xFF, 0xFF, 0xFF};

    PresetState worked;
    for (const auto& [name, value] :
         {std::pair{"ReverbType", 4}, {"GeneralOutputLevel", 70}, {"MIDIInputRoute", 3}}) {
        const PresetParam& param = *findParam(name);
        worked.setValue(param, value);
        worked.setIncluded(param, true);
    }
    PresetState all;
    for (const PresetParam& param : presetParams()) {
        all.setIncluded(param, true);
    }
    // No header and no end mark here: 150 records of number 0x0A, 600 bytes in all, told apart by
    // their values 0 to 149.
    Bytes limit;
    for (std::uint16_t i = 0; i < 150; ++i) {
        limit = limit + record(0x0A, i);
    }
    const Bytes workedBytes = presetBytes(worked);
    // twice_across_separator has number 0x01 on both sides of a doubled separator;
    // short_last_record breaks off after two of a record's four bytes, with no end mark.
    return {
        {"worked_example.tqp", workedBytes},
        {"all_included.tqp", presetBytes(all)},
        {"all_excluded.tqp", presetBytes(PresetState{})},
        {"trailing_byte.tqp", workedBytes + Bytes{0x00}},
        {"no_separator.tqp", header + record(0x01, 0) + record(0x0A, 13) + end},
        {"twice_across_separator.tqp",
         header + record(0x01, 0) + separator + separator + record(0x01, 0) + end},
        {"silent_numbers.tqp", record(0x04, 7) + record(0x40, 1) + record(0x41, 2) +
                                   record(0xB9, 1) + record(0x17, 0x1A) + end},
        {"foreign_first.tqp", record(0x08, 0) + workedBytes},
        {"record_limit.tqp", limit},
        {"out_of_range_values.tqp", header + record(0x02, 0xFFFF) + record(0x20, 0x0000) +
                                        record(0x13, 0x8000) + record(0x20, 0xFFFF) + end},
        {"short_last_record.tqp", header + record(0x0A, 13) + Bytes{0x17, 0xF6}},
    };
}

// ---- Board replies and answers ----------------------------------------------------------------

const boardload::BoardIdentity Board{0x87, 0x05, 0x07, 0x312E3035};

// Device, model and the version bytes, highest first, repeat Board's fields by hand, so a change
// to Board must be made here too. Offset 9 holds the code in wire form: a data byte inside a
// system-exclusive message must stay below 0x80, and Board.code, 0x87, does not.
Bytes identityReply(std::uint8_t offset6 = 0x20) {
    return {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, offset6, 0x00, 0x00,
            0x47, 0x05, 0x07, 0x31, 0x2E, 0x30, 0x35,    0xF7};
}

Bytes answer(std::uint8_t status, std::uint8_t wire = 0x47) {
    return {0xF0, 0x00, 0x20, 0x00, wire, 0x05, 0x07, status, 0xF7};
}

// [flags] [timeout] [code device model]: see link_replies_fuzz.cpp.
Bytes linkHead(bool serial, bool waitAnswer, std::uint8_t timeout = 100) {
    // The code goes in as Board holds it, not in wire form, because the target builds its
    // BoardIdentity from these bytes. Timeout 100 makes WaitAnswer wait 1 + 2 * 100 = 201 ms;
    // RequestIdentity does not use it.
    return {static_cast<std::uint8_t>((serial ? 1 : 0) | (waitAnswer ? 2 : 0)), timeout, Board.code,
            Board.device, Board.model};
}

Seeds linkSeeds() {
    const Bytes reply = identityReply();
    // Five bytes of a reply, then the status byte 0x90: in MIDI a new status other than a
    // real-time one ends an unfinished system-exclusive message.
    const Bytes cancelled = slice(reply, 0, 5) + Bytes{0x90};
    // 0xF8, the MIDI timing clock, may fall inside a system-exclusive message without ending it.
    // Cut in threes below, the 10 bytes go as 3, 3, 3 and 1, the clock in the second piece.
    const Bytes withClock = slice(answer(0x06), 0, 4) + Bytes{0xF8} + slice(answer(0x06), 4, 9);
    Seeds seeds;
    for (const bool serial : {false, true}) {
        const std::string link = serial ? "serial_" : "midi_";
        seeds[link + "identity"] = linkHead(serial, false) + pieces({reply}, 5, 64);
        seeds[link + "identity_in_fives"] = linkHead(serial, false) + pieces({reply}, 2, 5);
        seeds[link + "identity_after_noise"] =
            linkHead(serial, false) + pieces({{0x12, 0xF7, 0x40}, cancelled, reply}, 3, 64);
        seeds[link + "identity_wrong_header_first"] =
            linkHead(serial, false) + pieces({identityReply(0x7F), reply}, 10, 64);
        // Delays count from the piece before, so these replies arrive at 250 and 500 ms, on either
        // side of the 400 ms the target expects as the link's timeout.
        seeds[link + "identity_too_late"] =
            linkHead(serial, false) + pieces({reply}, 250, 64) + pieces({reply}, 250, 64);
        seeds[link + "answer_ack"] = linkHead(serial, true) + pieces({answer(0x05)}, 5, 64);
        seeds[link + "answer_nack_with_clock"] = linkHead(serial, true) + pieces({withClock}, 5, 3);
        seeds[link + "answer_abort"] = linkHead(serial, true) + pieces({answer(0x07)}, 1, 64);
        seeds[link + "answer_unknown_status"] =
            linkHead(serial, true) + pieces({answer(0x08)}, 5, 64);
        seeds[link + "answer_foreign_then_ack"] =
            linkHead(serial, true) + pieces({answer(0x05, 0x48), answer(0x05)}, 5, 64);
        seeds[link + "answer_without_end"] =
            linkHead(serial, true) + pieces({slice(answer(0x05), 0, 8) + Bytes{0x00}}, 5, 64);
        // Timeout 1 means a wait of 1 + 2 * 1 = 3 ms, over before the answer comes at 9 ms.
        seeds[link + "answer_short_wait"] =
            linkHead(serial, true, 1) + pieces({answer(0x05)}, 9, 64);
    }
    return seeds;
}

// ---- Files for upload ------------------------------------------------------------------------

// The file, the destination text and the trailer: see file_analysis_fuzz.cpp.
Bytes fileInput(const Bytes& file, const std::string& destination, std::uint8_t flags,
                std::uint8_t major = 1, std::uint8_t minor = 5, std::uint16_t answers = 0) {
    // The target reads this from the end: the trailer, then as much text as its first byte says,
    // the rest being the file. It takes at most 24 text bytes; the head of a longer text would
    // count as file.
    return file + textBytes(destination) +
           Bytes{static_cast<std::uint8_t>(destination.size()),
                 flags,
                 major,
                 minor,
                 static_cast<std::uint8_t>(answers),
                 static_cast<std::uint8_t>(answers >> 8)};
}

// Bits 0 to 3 of the trailer's flags. Without RamChosen a seed selects flash, and without
// BoardIdentified its major and minor are ignored.
constexpr std::uint8_t FirmwareAllowed = 1;
constexpr std::uint8_t RamChosen = 2;
constexpr std::uint8_t BoardIdentified = 4;
constexpr std::uint8_t FromCommandLine = 8;
// Answer indexes of file_analysis_fuzz.cpp, first box in the lowest 4 bits.
constexpr std::uint16_t Ok = 0, Cancel = 1, Abort = 2, Retry = 3, Ignore = 4;

// A bank file whose program table (from base) sends program 2 to bank 3 and skips 0 and 1.
Bytes bankWithPrograms(const std::string& formatTag, std::size_t base) {
    // base is the table's byte offset and has to suit the format tag: the seeds pair 498 with 0033
    // and 0098, and 594 with 0101.
    Bytes bank = bt::bankFile(0, formatTag);
    bt::putU16(bank, 464, 5);      // N
    bt::putU16(bank, 472, 0xFFFF); // the marker at 462 + 2N: search the table
    bt::putU16(bank, 900, 0xFFFF); // word 450: a skipped program
    bt::putU16(bank, 902, 0x0083); // word 451: bank 3
    // Entries are word offsets, one to a program: 450 leads to byte 900 and 451 to byte 902. A
    // search from program 0 passes two skipped ones before it finds bank 3.
    bt::putU16(bank, base + 0, 450);
    bt::putU16(bank, base + 2, 450);
    bt::putU16(bank, base + 4, 451);
    return bank;
}

// All 128 programs skipped; the fallback pair names program 9 of bank 4.
Bytes bankWithFallback() {
    Bytes bank = bt::bankFile(0x90000, "0094");
    bt::putU16(bank, 464, 5);
    bt::putU16(bank, 472, 0xFFFF);
    bt::putU16(bank, 900, 0xFFFF);
    // The entries fill bytes 498 to 753, clear of byte 900 to which they all lead; the fallback
    // pair follows directly, at 754 and 756.
    for (std::size_t i = 0; i < 128; ++i) {
        bt::putU16(bank, 498 + 2 * i, 450);
    }
    bt::putU16(bank, 498 + 256, 9);
    bt::putU16(bank, 498 + 258, 4);
    return bank;
}

Bytes addressTable(std::uint32_t base, std::uint16_t marker) {
    Bytes table(600, 0);
    // The 2 agrees with the two 32-bit entries behind it, after which the marker stands at 2 + 2 *
    // 4 = 10. For base 0x90000 the entries are 0x90005 and 0x90028.
    bt::putU16(table, 0, 2);
    bt::putU32(table, 2, base + 5);
    bt::putU32(table, 6, base + 40);
    bt::putU16(table, 10, marker);
    bt::putU32(table, 18, 0x12340000);
    return table;
}

Bytes tagTable(std::uint32_t destination) {
    Bytes table(512, 0);
    // Both tags, 0x11 and 0x83, have a 32-bit value two bytes on; the seed gives them different
    // ones, 0x90000 and 0xA0000. Further down, the 3 puts the marker at 462 + 2 * 3 = 468.
    bt::putU16(table, 6, 0x11);
    bt::putU32(table, 8, 0x90000);
    bt::putU16(table, 18, 0x83);
    bt::putU32(table, 20, destination);
    bt::putU16(table, 464, 3);
    bt::putU16(table, 468, 0xFFFF);
    bt::putU16(table, 498, 100);
    bt::putU16(table, 200, 0x0002);
    return table;
}

Seeds fileSeeds() {
    const Bytes firmware = bt::firmwareImage("V1.05", 0x400);
    const Bytes broken = bt::firmwareImage("V2.10", 0x400, false);
    // The underscore keeps the name off the keyword unsigned. Sealing comes last, after the text
    // has been changed.
    const Bytes unsigned_ = [] {
        Bytes image = bt::firmwareImage("V1.05", 0x200);
        bt::putText(image, 22, "TQFIRMWARF");
        bt::sealFirmware(image);
        return image;
    }();
    // Answers are packed from the lowest 4 bits: Ok | Ok << 4 | Cancel << 8 is 0x0100, which
    // cancels the third box. Answers left out are Ok, because Ok is 0. In firmware_downgrade the
    // board is 1.10 against an image of V1.05; preset_below_4000 asks for one word under the
    // lowest address allowed to it.
    return {
        {"firmware_update", fileInput(firmware, "0x0", FirmwareAllowed | BoardIdentified)},
        {"firmware_downgrade",
         fileInput(firmware, "0", FirmwareAllowed | BoardIdentified, 1, 10, Ok | Cancel << 4)},
        {"firmware_not_allowed", fileInput(firmware, "0x0", BoardIdentified)},
        {"firmware_at_4000_retry", fileInput(firmware, "4000", FirmwareAllowed, 0, 0, Retry)},
        {"firmware_at_4000_ignore", fileInput(firmware, "x4000", FirmwareAllowed, 0, 0, Ignore)},
        {"firmware_at_4000_abort", fileInput(firmware, "0X4000", FirmwareAllowed, 0, 0, Abort)},
        {"firmware_broken_checksum", fileInput(broken, "0x0", FirmwareAllowed | BoardIdentified, 1,
                                               5, Ok | Ok << 4 | Cancel << 8)},
        {"firmware_odd_length", fileInput(bt::firmwareImage("V1.05", 0x1001), "", FirmwareAllowed)},
        {"firmware_unsigned", fileInput(unsigned_, "0x0", FirmwareAllowed | FromCommandLine)},
        {"preset_file", fileInput(bt::presetFile(), "", 0)},
        {"preset_below_4000", fileInput(bt::presetFile(), "0x3fff", RamChosen)},
        {"bank_default_address", fileInput(bankWithPrograms("0033", 498), "", 0)},
        {"bank_format_0098", fileInput(bankWithPrograms("0098", 498), "0x80000", 0)},
        {"bank_other_format", fileInput(bankWithPrograms("0101", 594), "0x80000", 0)},
        {"bank_fallback_pair", fileInput(bankWithFallback(), "", 0)},
        {"bank_no_marker", fileInput(bt::bankFile(0x100000), "", RamChosen)},
        {"address_table_marker", fileInput(addressTable(0x90000, 0xF9FA), "", 0)},
        {"address_table_no_marker", fileInput(addressTable(0x90000, 0x1234), "", 0)},
        {"tag_table", fileInput(tagTable(0xA0000), "", 0)},
        {"plain_data_bad_text", fileInput(bt::plainData(700), "0x4g00", 0)},
        {"plain_data_odd_sector", fileInput(bt::plainData(700), "0x4001", 0)},
        {"plain_data_prefix_only", fileInput(bt::plainData(100), "0xx", 0)},
        {"empty_file", fileInput({}, "0x4000", 0)},
    };
}

// ---- Command lines ---------------------------------------------------------------------------

Seeds commandLineSeeds() {
    // The length is given because a std::string made from the literal "\0" would be empty. The
    // target splits at this byte, so the arguments seed reads as two arguments and arguments_tab
    // as three.
    const std::string nul(1, '\0');
    return {
        {"empty", {}},
        {"quoted_path_and_address", textBytes("\"/home/me/my banks/piano.tqb\" 0x80000")},
        {"path_alone", textBytes("/home/me/firmware.bin")},
        {"address_alone", textBytes("0x4000")},
        {"path_with_0x", textBytes("/data/0x12/bank.tqb 0x90000")},
        {"upper_case_x", textBytes("bank.tqb 0X4000")},
        {"blanks_around", textBytes("   /path with blanks/b.tqb   0x70000 ")},
        {"address_too_long", textBytes("b.tqb 0x123456789abcdef")},
        {"no_digits", textBytes("b.tqb 0xg")},
        {"arguments", textBytes("my bank.tqb" + nul + "0x80000")},
        {"arguments_tab", textBytes("tab\there" + nul + "0x4000" + nul + "extra")},
    };
}

// ---- The loader's messages to the board ---------------------------------------------------------

// [flags] of sim_board_fuzz.cpp.
constexpr std::uint8_t SimSerial = 1, SimShortForm = 2, SimBaudSwap = 4, SimDevice24 = 16,
                       SimStray = 32, SimForeign = 64, SimNacks = 128;

// The words of a file's bytes as data packets of `words` words from address on.
std::vector<Bytes> packetsOf(const Bytes& file, std::uint32_t address, std::size_t words,
                             bool shortForm = false) {
    // words must not be 0, or the loop would stand still. Addresses count words, hence at / 2: 96
    // bytes in packets of 16 words from 0x4000 give packets for 0x4000, 0x4010 and 0x4020.
    std::vector<Bytes> packets;
    for (std::size_t at = 0; at < file.size(); at += 2 * words) {
        std::vector<std::uint16_t> chunk;
        // Two bytes make a word, low byte first; an odd last byte is left out.
        for (std::size_t i = at; i + 1 < file.size() && i < at + 2 * words; i += 2) {
            chunk.push_back(static_cast<std::uint16_t>(file[i] | file[i + 1] << 8));
        }
        packets.push_back(simtest::dataPacket(Board, static_cast<std::uint32_t>(address + at / 2),
                                              chunk, shortForm));
    }
    return packets;
}

Bytes simInput(std::uint8_t flags, const std::vector<Bytes>& messages, std::uint8_t delayMs = 2,
               std::uint8_t lengthFlags = 0) {
    // 127 is the longest piece a length byte can state. Nothing closes the list, so further pieces
    // can be appended, as baud_swap does to flag just its second message.
    return Bytes{flags} + pieces(messages, delayMs, 127, lengthFlags);
}

Seeds simSeeds() {
    const Bytes request(boardload::IdentityRequest.begin(), boardload::IdentityRequest.end());
    const Bytes swap(boardload::BaudSwapRequest.begin(), boardload::BaudSwapRequest.end());
    const Bytes reboot(boardload::RebootRequest.begin(), boardload::RebootRequest.end());
    std::array<std::uint8_t, boardload::PostIdentifyNoticeBytes> notice{};
    boardload::BuildPostIdentifyNotice(0, notice);

    const Bytes data = bt::plainData(96);
    // Later seeds pick from this by index: 1 is the erase, 2 to 4 are the packets. The erase's 48
    // words are the 96 bytes of data.
    std::vector<Bytes> upload = {request, simtest::eraseCommand(Board, 0x4000, 48)};
    for (const Bytes& packet : packetsOf(data, 0x4000, 16)) {
        upload.push_back(packet);
    }
    std::vector<Bytes> selection;
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        // Bank select, controller 0, goes ahead of the program change, because a MIDI receiver
        // applies the bank at the next program change.
        selection.push_back({static_cast<std::uint8_t>(0xB0 + channel), 0x00, 0x05});
        selection.push_back({static_cast<std::uint8_t>(0xC0 + channel), 0x03});
    }
    const Bytes firmware = bt::firmwareImage("V1.07", 0x100);
    std::vector<Bytes> firmwareUpload = {request, simtest::eraseCommand(Board, 0, 0x80)};
    for (const Bytes& packet : packetsOf(firmware, 0, 32)) {
        firmwareUpload.push_back(packet);
    }
    // After the erase of 0x80 words and four packets of 32, the board is asked for its identity
    // once more.
    firmwareUpload.push_back(request);
    std::vector<Bytes> shortUpload = {request};
    for (const Bytes& packet : packetsOf(data, 0x8000, 8, true)) {
        shortUpload.push_back(packet);
    }
    Bytes badChecksum = packetsOf(data, 0x4000, 4).front();
    // Flipping the lowest bit is certain to change the byte, and leaves a value under 0x80 under
    // 0x80, as a data byte must be.
    badChecksum[badChecksum.size() - 2] ^= 0x01;

    // upload_repeats sends the packet for 0x4000 twice; upload_out_of_range sends 0x4010 ahead of
    // 0x4000. In baud_swap the request follows 20 ms after the swap in a flagged piece;
    // baud_swap_refused sends it unflagged, without SimBaudSwap.
    return {
        {"identity_midi", simInput(0, {request})},
        {"upload_midi", simInput(0, upload)},
        {"upload_serial", simInput(SimSerial, upload)},
        {"upload_with_faults", simInput(SimNacks | SimStray | SimForeign, upload)},
        {"upload_repeats", simInput(SimNacks, {upload[1], upload[2], upload[2], upload[3]})},
        {"upload_out_of_range", simInput(0, {upload[1], upload[3], upload[2]})},
        {"upload_bad_checksum", simInput(0, {upload[1], badChecksum})},
        {"firmware_upload", simInput(0, firmwareUpload)},
        {"firmware_upload_device24",
         simInput(SimDevice24, {request, simtest::eraseCommand(Board, 0x4000000, 0x80)})},
        {"short_form_upload", simInput(SimShortForm, shortUpload)},
        {"baud_swap", simInput(SimSerial | SimBaudSwap, {swap}) + pieces({request}, 20, 127, 0x80)},
        {"baud_swap_refused", simInput(SimSerial, {swap, request})},
        {"reboot", simInput(0, {reboot, request}, 10)},
        {"bank_selection", simInput(0, selection, 0)},
        {"post_identify_notice",
         simInput(SimShortForm, {request, Bytes(notice.begin(), notice.end())})},
        {"wrong_speed", simInput(SimSerial, {request}, 1, 0x80)},
        {"stray_and_running_status",
         simInput(0, {{0x12, 0x34, 0xF8, 0x90, 0x40, 0x7F, 0x41, 0x7F, 0xF0, 0x01, 0x90, 0xF7}})},
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    // The root need not exist, as writeCorpus makes missing parents. Each call replaces just its
    // own folder under it.
    const std::filesystem::path root = argv[1];
    writeCorpus(root, "preset_reader", presetSeeds());
    writeCorpus(root, "link_replies", linkSeeds());
    writeCorpus(root, "file_analysis", fileSeeds());
    writeCorpus(root, "command_line", commandLineSeeds());
    writeCorpus(root, "sim_board", simSeeds());
    return 0;
}
