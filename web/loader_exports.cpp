// The loader in the page: the same LoaderDialog as the windowed program's, on the page's host
// (DomDialogHost), over the page's systems (pageSystems()) and the files the page was given
// (MemoryFileStore). tq_loader_run is the one long call that waits; the others only queue the
// user's input for it, and return at once.

#include "boardload/control_ids.h"
#include "boardload/loader_dialog.h"
#include "boardload/memory_files.h"
#include "sim/board_words.h"
#include "sim/fault_words.h"
#include "web/dom_dialog_host.h"
#include "web/page_systems.h"
#include "web/running_operation.h"

#include <emscripten/emscripten.h>
#include <string>
#include <vector>

// clang-format off
EM_JS(void, tq_dom_write_preset_done, (int ok, const char* resultText), {
  Module.tqLoaderView.writePresetDone(!!ok, UTF8ToString(resultText));
});
// clang-format on

namespace {

using boardload::InputGuard;
using web::DomDialogHost;

boardload::MemoryFileStore& files() {
    static boardload::MemoryFileStore store;
    return store;
}

std::vector<std::uint8_t>& incomingBytes() {
    static std::vector<std::uint8_t> bytes;
    return bytes;
}

boardload::LoaderDialog* loader = nullptr;

bool post(DomDialogHost::Input input) {
    DomDialogHost* host = DomDialogHost::innermost();
    return host != nullptr && host->post(std::move(input));
}

bool postOrRedraw(int id, DomDialogHost::Input input) {
    const bool taken = post(std::move(input));
    if (!taken && DomDialogHost::innermost() != nullptr) {
        DomDialogHost::innermost()->redraw(id);
    }
    return taken;
}

} // namespace

extern "C" {

// Runs the loader's window until it closes: 0, 1 when another operation runs, 2 when a fault
// word names no fault or a board word is wrong (the word is logged). The page's font measures
// convert the templates' dialog units. It waits: the page calls it through ccall with async set.
// The numbers the page reads the dialogs' controls by (DomDialogHost::pageConstants). Valid as
// long as the module runs.
EMSCRIPTEN_KEEPALIVE const char* tq_loader_constants() {
    return DomDialogHost::pageConstants().c_str();
}

EMSCRIPTEN_KEEPALIVE int tq_loader_run(const char* faultWords, const char* boardWords,
                                       int sampleWidth, int lineHeight) {
    if (web::RunningOperation::busy()) {
        return 1;
    }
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
    const boardload::LinkSystems systems = web::pageSystems();
    const web::RunningOperation running(systems.clock.wakeup());
    boardload::LoaderDialog mainWindow(systems, files());
    DomDialogHost host(mainWindow, boardload::DialogUnits(sampleWidth, lineHeight),
                       &systems.clock.wakeup());
    loader = &mainWindow;
    host.run();
    loader = nullptr;
    return 0;
}

// ---- The user's input to the window opened last; each false when it was dropped ----

EMSCRIPTEN_KEEPALIVE int tq_loader_click(int id) {
    if (id == boardload::IdCancel) {
        if (DomDialogHost* host = DomDialogHost::innermost()) {
            host->cancelFromPage();
        }
        return 1;
    }
    return post([id](InputGuard& input) { input.click(id); });
}

// Devices came or left: the main window lists them again and detects, as its Refresh does.
// False while it is busy or under another window; the page tells it again once the window is
// free.
EMSCRIPTEN_KEEPALIVE int tq_loader_devices_changed() {
    DomDialogHost* host = DomDialogHost::innermost();
    return host != nullptr && host->isMainWindow() && host->post([](InputGuard& input) {
        input.request([] { loader->RebuildDeviceLists(); });
    });
}

// A choice or a text that was dropped goes back to what the model holds.
EMSCRIPTEN_KEEPALIVE int tq_loader_choose(int id, int index) {
    return postOrRedraw(id, [id, index](InputGuard& input) { input.choose(id, index); });
}

EMSCRIPTEN_KEEPALIVE int tq_loader_type(int id, const char* text) {
    return postOrRedraw(
        id, [id, typed = std::string(text)](InputGuard& input) { input.type(id, typed); });
}

// Escape and the close box.
EMSCRIPTEN_KEEPALIVE void tq_loader_escape() {
    if (DomDialogHost* host = DomDialogHost::innermost()) {
        host->cancelFromPage();
    }
}

EMSCRIPTEN_KEEPALIVE int tq_loader_press_background() {
    return post([](InputGuard& input) { input.pressBackground(); });
}

EMSCRIPTEN_KEEPALIVE int tq_loader_help_key() {
    return post([](InputGuard& input) { input.pressHelpKey(); });
}

EMSCRIPTEN_KEEPALIVE int tq_loader_menu(unsigned command) {
    return post([command](InputGuard& input) { input.chooseSystemMenuEntry(command); });
}

EMSCRIPTEN_KEEPALIVE int tq_loader_drop(const char* name) {
    return post([dropped = std::string(name)](InputGuard& input) { input.drop({dropped}); });
}

// ---- Files, and the answers of the box and the picker ----

// Room for a file's bytes, which tq_loader_put_file then stores.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tq_loader_file_buffer(int size) {
    incomingBytes().assign(static_cast<std::size_t>(size), 0);
    return incomingBytes().data();
}

// The file's time in milliseconds since 1970, as the page has it.
EMSCRIPTEN_KEEPALIVE void tq_loader_put_file(const char* name, double modifiedMs) {
    files().put(name, static_cast<std::int64_t>(modifiedMs / 1000), std::move(incomingBytes()));
    incomingBytes().clear();
}

EMSCRIPTEN_KEEPALIVE void tq_loader_answer_box(int result) {
    DomDialogHost::answerMessageBox(static_cast<boardload::MessageResult>(result));
}

// A name put into the store, or none when the user cancelled.
EMSCRIPTEN_KEEPALIVE void tq_loader_answer_file(const char* name, int picked) {
    DomDialogHost::answerFileDialog(picked != 0 ? std::optional<std::string>(name) : std::nullopt);
}

// The editor's "Write to board": the file put into the store under that name is chosen and
// written by the loader's session to the place it proposes for a preset; the window shows it as
// its own Update, and the page is told how it ended. False when the window is busy.
EMSCRIPTEN_KEEPALIVE int tq_loader_write_preset(const char* name) {
    // Not while a box or another dialog is over the window.
    if (loader == nullptr || DomDialogHost::innermost() == nullptr ||
        &loader->host() != DomDialogHost::innermost()) {
        return 0;
    }
    DomDialogHost& host = *DomDialogHost::innermost();
    const std::string file = name;
    return host.post([file](InputGuard& input) {
        input.request([&file] {
            boardload::LoaderSession& session = loader->session();
            session.chooseFile(file);
            session.update();
            const bool ok = session.updateResult &&
                            session.updateResult->outcome == boardload::Outcome::Written;
            tq_dom_write_preset_done(ok, session.shownStatus().c_str());
        });
    });
}

} // extern "C"
