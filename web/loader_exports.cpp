// The loader in the page: a LoaderSession over the page's systems (pageSystems()) and the files
// the page was given (MemoryFileStore), shown by the page's own layout (PageLoaderView). The
// page calls the session's typed operations: those that wait (the start, a detection, a file's
// checks, the Update, the Reboot, the identity query) run one at a time as a RunningOperation and
// are called through ccall with async set; the others return at once.

#include "boardload/about_dialog.h"
#include "boardload/dialog.h"
#include "boardload/fileanalysis.h"
#include "boardload/json_text.h"
#include "boardload/loader_session.h"
#include "boardload/memory_files.h"
#include "boardload/resources.h"
#include "sim/board_words.h"
#include "sim/fault_words.h"
#include "web/page_loader_view.h"
#include "web/page_systems.h"
#include "web/running_operation.h"

#include <emscripten/emscripten.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// clang-format off
EM_JS(void, tq_page_devices, (const char* lists), {
  Module.tqLoaderPage.devices(JSON.parse(UTF8ToString(lists)));
});
// clang-format on

namespace {

using boardload::jsonText;

std::vector<std::uint8_t>& incomingBytes() {
    static std::vector<std::uint8_t> bytes;
    return bytes;
}

std::string jsonList(const std::vector<std::string>& texts) {
    std::string json = "[";
    for (const std::string& text : texts) {
        json += (json.size() > 1 ? "," : "") + jsonText(text);
    }
    return json + "]";
}

std::string devicesJson(const boardload::DeviceLists& lists,
                        const std::optional<boardload::DeviceChoice>& choice) {
    std::vector<std::string> serial;
    for (const boardload::SerialEntry& entry : lists.serialPorts) {
        serial.push_back(entry.text);
    }
    std::string chosen = "null";
    if (choice) {
        chosen = std::string("{\"serial\":") +
                 (choice->kind == boardload::DeviceChoice::Kind::Serial ? "true" : "false") +
                 ",\"midiOutput\":" + std::to_string(choice->midiOutput) +
                 ",\"midiInput\":" + std::to_string(choice->midiInput) +
                 ",\"serialEntry\":" + std::to_string(choice->serialEntry) + "}";
    }
    return "{\"midiOutputs\":" + jsonList(lists.midiOutputs) +
           ",\"midiInputs\":" + jsonList(lists.midiInputs) +
           ",\"serialPorts\":" + jsonList(serial) + ",\"choice\":" + chosen + "}";
}

// The session with what the page chose: its device lists and the choice among them, the
// destination text it refuses.
struct PageLoader {
    explicit PageLoader(const boardload::LinkSystems& linkSystems)
        : systems(linkSystems),
          view(systems.clock.wakeup(), [this](bool keepChoice) { detectAgain(keepChoice); }),
          session(systems, files, view) {}

    // The devices listed anew and told to the page, with the choice kept where asked to and
    // still offered, else the automatic one: its selector, none without one.
    std::optional<std::uint32_t> look(bool keepChoice) {
        const boardload::DeviceLook found = session.lookForDevices();
        lists = found.lists;
        if (!(keepChoice && choice && boardload::offers(lists, *choice))) {
            choice = found.choice;
        }
        tq_page_devices(devicesJson(lists, choice).c_str());
        return choice ? boardload::selectorOf(*choice, lists) : std::nullopt;
    }

    void detectOn(std::optional<std::uint32_t> selector) {
        if (selector) {
            session.linkSelector = *selector;
            session.DetectBoard();
        }
    }

    void detectAgain(bool keepChoice) { detectOn(look(keepChoice)); }

    boardload::LinkSystems systems;
    boardload::MemoryFileStore files;
    web::PageLoaderView view;
    boardload::LoaderSession session;
    boardload::DeviceLists lists;
    std::optional<boardload::DeviceChoice> choice;
    std::string destinationRefusal;
    boardload::IdentityQuery identity;
};

std::unique_ptr<PageLoader> loader;

// Runs an operation that waits: 1 without a loader or while another one runs, else 0.
template <typename Operation> int runOperation(Operation operation) {
    if (!loader || web::RunningOperation::busy()) {
        return 1;
    }
    const web::RunningOperation running(loader->systems.clock.wakeup());
    operation(*loader);
    return 0;
}

const char* kept(std::string text) {
    static std::string held;
    held = std::move(text);
    return held.c_str();
}

std::string templateText(int dialog, int control) {
    const boardload::DialogTemplate* layout = boardload::findDialogTemplate(dialog);
    const boardload::ControlTemplate* found =
        layout == nullptr ? nullptr : boardload::findControl(*layout, control);
    return found == nullptr ? std::string() : found->text;
}

// The About box's own lines, as its template has them.
std::vector<std::string> aboutLines() {
    std::vector<std::string> lines;
    for (const boardload::ControlTemplate& control :
         boardload::findDialogTemplate(boardload::IdAboutDialog)->controls) {
        if (control.kind == boardload::ControlKind::Label && control.id == boardload::IdNone) {
            lines.emplace_back(control.text);
        }
    }
    lines.push_back(boardload::text(boardload::Text::ReleaseDate) + "  " +
                    boardload::text(boardload::Text::Version));
    return lines;
}

// What the checks see in a file: its kind, its size in words, the bank and program selected
// after it.
std::string fileFactsJson(boardload::File& file) {
    std::string kind = "data";
    std::string version;
    if (boardload::isFirmwareImage(file)) {
        kind = "firmware";
        if (const auto found = boardload::readFirmwareVersion(file)) {
            version = std::to_string(found->major) + "." + (found->minor < 10 ? "0" : "") +
                      std::to_string(found->minor);
        }
    } else if (boardload::isPresetFile(file)) {
        kind = "preset";
    } else if (boardload::proposeDestinationFromHeader(file)) {
        kind = "bank";
    }
    const std::uint16_t selection = boardload::ComputePostUploadSelection(file);
    std::string selected = "null";
    if ((selection & 0x8000) != 0) {
        selected = "{\"bank\":" + std::to_string(selection & 0x7F) +
                   ",\"program\":" + std::to_string((selection >> 8) & 0x7F) + "}";
    }
    return "{\"kind\":" + jsonText(kind) + ",\"version\":" + jsonText(version) +
           ",\"words\":" + std::to_string((file.length() + 1) / 2) + ",\"selection\":" + selected +
           "}";
}

} // namespace

extern "C" {

// The session over the page's systems, the simulated board made of the page's board and fault
// words: 0, or 2 when a fault word names no fault or a board word is wrong (the word is logged).
EMSCRIPTEN_KEEPALIVE int tq_loader_open(const char* faultWords, const char* boardWords) {
    const sim::FaultWordsReading faults = sim::readFaultWords(faultWords);
    if (!faults.plan) {
        emscripten_log(EM_LOG_ERROR, "faults: \"%s\" names no fault", faults.error.c_str());
        return 2;
    }
    const sim::BoardWordsReading board =
        sim::readBoardWords(boardWords, web::defaultSimulatedBoard());
    if (!board.kind) {
        emscripten_log(EM_LOG_ERROR, "board: %s", board.error.c_str());
        return 2;
    }
    web::setSimulatedBoard(*board.kind, *faults.plan);
    loader = std::make_unique<PageLoader>(web::pageSystems());
    return 0;
}

// The texts of the loader's controls and of its About box, as the window's templates have them,
// and the memory types' names: JSON. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tq_loader_texts() {
    using namespace boardload;
    const auto loaderText = [](int id) { return jsonText(templateText(IdLoaderDialog, id)); };
    return kept("{\"midi\":" + loaderText(IdMidiRadio) + ",\"serial\":" +
                loaderText(IdSerialRadio) + ",\"refresh\":" + loaderText(IdRefreshButton) +
                ",\"destination\":" + loaderText(IdDestinationLabel) + ",\"update\":" +
                loaderText(IdUpdateButton) + ",\"reboot\":" + loaderText(IdRebootButton) +
                ",\"about\":" + jsonText(text(Text::AboutMenuEntry)) +
                ",\"aboutCaption\":" + jsonText(findDialogTemplate(IdAboutDialog)->caption) +
                ",\"aboutLines\":" + jsonList(aboutLines()) +
                ",\"packetSize\":" + jsonText(templateText(IdAboutDialog, IdPacketSizeLabel)) +
                ",\"identityQuery\":" + jsonText(templateText(IdAboutDialog, IdSyxIdButton)) +
                ",\"memoryTypes\":" + jsonList({memoryTypeText(0), memoryTypeText(1)}) +
                ",\"simulatedBoard\":" + jsonText(web::SimulatedBoardName) + "}");
}

// The update's phases by name and number, as the page tells them apart when it paints.
EMSCRIPTEN_KEEPALIVE const char* tq_loader_phases() {
    using boardload::UpdatePhase;
    std::string json;
    for (const auto& [name, phase] : {std::pair{"None", UpdatePhase::None},
                                      {"SpeedChange", UpdatePhase::SpeedChange},
                                      {"Identification", UpdatePhase::Identification},
                                      {"Erasure", UpdatePhase::Erasure},
                                      {"Download", UpdatePhase::Download},
                                      {"RestartWait", UpdatePhase::RestartWait}}) {
        json += (json.empty() ? "{" : ",") + boardload::jsonText(name) + ":" +
                std::to_string(static_cast<int>(phase));
    }
    return kept(json + "}");
}

// ---- The operations that wait: 0, or 1 when another one runs ----

// The start: the settings reset, the devices listed with the automatic choice, the board
// detected on it.
EMSCRIPTEN_KEEPALIVE int tq_loader_start() {
    return runOperation(
        [](PageLoader& page) { page.session.start([&] { return page.look(false); }); });
}

// The Refresh, and the page's devices that came or left: listed again and the automatic choice
// made anew, as the window's Refresh does, so that a board plugged in is the one chosen; the
// board detected.
EMSCRIPTEN_KEEPALIVE int tq_loader_refresh() {
    return runOperation([](PageLoader& page) { page.detectAgain(false); });
}

// The user's choice of a device among those listed last (serial: the serial entry, else the
// MIDI output and input), and the board detected on it.
EMSCRIPTEN_KEEPALIVE int tq_loader_choose_device(int serial, int midiOutput, int midiInput,
                                                 int serialEntry) {
    return runOperation([=](PageLoader& page) {
        const boardload::DeviceChoice choice{serial != 0 ? boardload::DeviceChoice::Kind::Serial
                                                         : boardload::DeviceChoice::Kind::Midi,
                                             midiOutput, midiInput, serialEntry};
        if (!boardload::offers(page.lists, choice)) {
            return;
        }
        page.choice = choice;
        page.detectOn(boardload::selectorOf(choice, page.lists));
    });
}

// The file put into the store under this name, chosen: its checks (which may ask), its name,
// state and destination shown.
EMSCRIPTEN_KEEPALIVE int tq_loader_choose_file(const char* name) {
    return runOperation([file = std::string(name)](PageLoader& page) {
        // The destination it proposes replaces the text refused.
        page.destinationRefusal.clear();
        page.session.chooseFile(file);
    });
}

// The Update; 3 without it, when the destination typed last names no address.
EMSCRIPTEN_KEEPALIVE int tq_loader_update() {
    if (loader && !loader->destinationRefusal.empty()) {
        return 3;
    }
    return runOperation([](PageLoader& page) { page.session.update(); });
}

// The editor's "Write to board": the file put into the store under that name, chosen and
// written to the place the session proposes for it.
EMSCRIPTEN_KEEPALIVE int tq_loader_write_file(const char* name) {
    return runOperation([file = std::string(name)](PageLoader& page) {
        page.destinationRefusal.clear();
        page.session.chooseFile(file);
        page.session.update();
    });
}

EMSCRIPTEN_KEEPALIVE int tq_loader_reboot() {
    return runOperation([](PageLoader& page) { page.session.reboot(); });
}

// The About box's identity query; tq_loader_identity tells what it found.
EMSCRIPTEN_KEEPALIVE int tq_loader_query_identity() {
    return runOperation([](PageLoader& page) {
        std::uint32_t packetSize = page.session.DataPacketSize();
        page.identity = page.session.queryIdentity(packetSize, page.view, page.view);
        page.session.SetDataPacketSize(packetSize);
    });
}

// ---- Calls that return at once ----

// The destination address as the user typed it: "" when the session took it, else why not.
EMSCRIPTEN_KEEPALIVE const char* tq_loader_choose_destination(const char* text) {
    if (!loader) {
        return "";
    }
    loader->destinationRefusal = boardload::missingAddressDigits(text);
    if (loader->destinationRefusal.empty()) {
        loader->session.chooseDestination(text);
    }
    return loader->destinationRefusal.c_str();
}

EMSCRIPTEN_KEEPALIVE void tq_loader_choose_memory_type(int index) {
    if (loader) {
        loader->session.chooseMemoryType(static_cast<std::uint16_t>(index));
    }
}

// The Stop: within an update's phases the user's abort, whose question the update then asks;
// false outside them.
EMSCRIPTEN_KEEPALIVE int tq_loader_stop() {
    return loader && loader->view.requestStop();
}

EMSCRIPTEN_KEEPALIVE void tq_loader_answer(int result) {
    if (loader) {
        loader->view.answer(static_cast<boardload::MessageResult>(result));
    }
}

// The words per data packet an Update starts from.
EMSCRIPTEN_KEEPALIVE int tq_loader_packet_size() {
    return loader ? static_cast<int>(loader->session.DataPacketSize()) : 0;
}

// The packet size field's text: "" when it was taken, else the message that says why not.
EMSCRIPTEN_KEEPALIVE const char* tq_loader_set_packet_size(const char* text) {
    const boardload::PacketSizeReading reading = boardload::ReadPacketSizeField(text);
    if (loader && reading.words) {
        loader->session.SetDataPacketSize(*reading.words);
    }
    return kept(reading.message);
}

// What the last identity query found, as its box shows it: JSON. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tq_loader_identity() {
    if (!loader) {
        return "null";
    }
    return kept(
        "{\"text\":" + jsonText(loader->identity.text) + ",\"found\":" +
        (loader->identity.result.outcome == boardload::Outcome::BoardFound ? "true" : "false") +
        "}");
}

// How the last Update and Reboot ended, and the status lines shown last: JSON. Valid until the
// next call.
EMSCRIPTEN_KEEPALIVE const char* tq_loader_result() {
    if (!loader) {
        return "null";
    }
    const boardload::LoaderSession& session = loader->session;
    const auto& update = session.updateResult;
    return kept(std::string("{\"written\":") +
                (update && update->outcome == boardload::Outcome::Written ? "true" : "false") +
                ",\"rebootSent\":" +
                (session.rebootResult == boardload::Outcome::RebootSent ? "true" : "false") +
                ",\"status\":" + jsonText(session.shownStatus()) + "}");
}

// What the checks see in the chosen file: JSON, null without one. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tq_loader_file_facts() {
    if (!loader || loader->session.filePath.empty()) {
        return "null";
    }
    std::unique_ptr<boardload::File> file =
        loader->files.open(loader->session.filePath, boardload::ShareMode::DenyNone);
    return kept(file ? fileFactsJson(*file) : "null");
}

// Room for a file's bytes, which tq_loader_put_file then stores.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tq_loader_file_buffer(int size) {
    incomingBytes().assign(static_cast<std::size_t>(size), 0);
    return incomingBytes().data();
}

// The file's time in milliseconds since 1970, as the page has it.
EMSCRIPTEN_KEEPALIVE void tq_loader_put_file(const char* name, double modifiedMs) {
    if (loader) {
        loader->files.put(name, static_cast<std::int64_t>(modifiedMs / 1000),
                          std::move(incomingBytes()));
    }
    incomingBytes().clear();
}

} // extern "C"
