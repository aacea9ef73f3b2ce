/*
 * Runs a dialog in a web page: the template and the state of its controls are pushed to the page's
 * script, and what the user does comes back as queued inputs that run() carries out one at a time.
 * The waits here are loops round sleepUntilWoken(), during which the page's callbacks can queue an
 * input or store an answer and wake the loop. Hosts form a stack through openedLast, and depth
 * tells the page which window a call is for. The message box and file answers are shared by all
 * hosts, so only one of each can be awaited at a time.
 */
#include "web/dom_dialog_host.h"

#include "boardload/dialog_layout.h"
#include "boardload/dialog_units.h"
#include "boardload/json_text.h"
#include "boardload/message_box_rules.h"
#include "web/browser_clock.h"

#include <emscripten/emscripten.h>
#include <initializer_list>
#include <utility>

// The page's side (loader.js, as Module.tqLoaderView): each call draws and returns.
// clang-format off
EM_JS(void, tq_dom_open, (int depth, const char* caption, int width, int height), {
  Module.tqLoaderView.open(depth, UTF8ToString(caption), width, height);
});
EM_JS(void, tq_dom_add_control, (int depth, int id, int kind, const char* text, int x, int y,
                                 int width, int height, int flags, int radioGroup), {
  Module.tqLoaderView.addControl(depth, {id: id, kind: kind, text: UTF8ToString(text), x: x, y: y,
                                         width: width, height: height, flags: flags,
                                         radioGroup: radioGroup});
});
// The texts are copied into JavaScript strings during the call, so the caller's buffers need not
// outlive it. Splitting an empty text would give one empty entry, hence the separate case for an
// empty list.
EM_JS(void, tq_dom_control_changed, (int depth, int id, int enabled, int shown, int checked,
                                     const char* text, const char* entries, int selection,
                                     int low, int high, int position), {
  var joined = UTF8ToString(entries);
  Module.tqLoaderView.controlChanged(depth, id, {
    enabled: !!enabled, shown: !!shown, checked: !!checked, text: UTF8ToString(text),
    entries: joined === "" ? [] : joined.split(String.fromCharCode(31)), selection: selection,
    low: low, high: high, position: position});
});
EM_JS(void, tq_dom_menu_entry, (int depth, unsigned command, const char* text), {
  Module.tqLoaderView.menuEntry(depth, command, UTF8ToString(text));
});
EM_JS(void, tq_dom_accept_drops, (int depth, int accept), {
  Module.tqLoaderView.acceptDrops(depth, !!accept);
});
EM_JS(void, tq_dom_focus, (int depth, int id), {
  Module.tqLoaderView.focus(depth, id);
});
EM_JS(void, tq_dom_busy, (int depth, int busy), {
  Module.tqLoaderView.busy(depth, !!busy);
});
EM_JS(void, tq_dom_close, (int depth), {
  Module.tqLoaderView.close(depth);
});
// Returns while the box is still open; the answer arrives later through answerMessageBox().
EM_JS(void, tq_dom_message_box, (const char* text, const char* caption, const char* choices,
                                 int defaultResult, int refusingResult, int icon), {
  Module.tqLoaderView.messageBox(UTF8ToString(text), UTF8ToString(caption),
                                 JSON.parse(UTF8ToString(choices)), defaultResult,
                                 refusingResult, icon);
});
EM_JS(void, tq_dom_pick_file, (), {
  Module.tqLoaderView.pickFile();
});
// clang-format on

namespace web {

namespace {

using namespace boardload;

// Top of the stack of hosts; null while no dialog exists.
DomDialogHost* openedLast = nullptr;
// Empty until the page answers the open message box.
std::optional<MessageResult> boxAnswer;
// The outer optional says whether the picker has answered, the inner one holds the name, or
// nothing when the page gave none.
std::optional<std::optional<std::string>> pickedFile;

// The longest sleep between two looks at what the page has queued; the page wakes it sooner.
constexpr std::chrono::milliseconds IdleSleep{60'000};

// What loader.js needs to know of a control beyond its kind and place.
enum ControlFlag : int {
    // One bit each, so they combine in one int. pageConstants() lists them for the page, so a new
    // flag needs an entry there as well.
    PassesPresses = 1 << 0,
    ReportsClicks = 1 << 1,
    LiesBeneath = 1 << 2,
    Wraps = 1 << 3,
    Centred = 1 << 4,
    Sunken = 1 << 5,
    Bordered = 1 << 6,
};

// Wrapping depends on the height in pixels, so it is worked out from the converted area and not
// from the template. A control that is only centred and bordered gives 16 | 64 = 80.
int flagsOf(const ControlTemplate& control, const PixelRect& area, int lineHeight) {
    const auto has = [&](std::uint32_t style) { return (control.style & style) != 0; };
    return (letsPressesThrough(control) ? PassesPresses : 0) |
           (reportsClicks(control) ? ReportsClicks : 0) | (liesBeneath(control) ? LiesBeneath : 0) |
           (textWraps(area.height, lineHeight) ? Wraps : 0) |
           (has(StyleAlignCenter) ? Centred : 0) | (has(StyleSunken) ? Sunken : 0) |
           (has(StyleBorder) ? Bordered : 0);
}

// A JSON object of names and numbers.
std::string numbersJson(std::initializer_list<std::pair<const char*, int>> numbers) {
    std::string json = "{";
    for (const auto& [name, number] : numbers) {
        // A size above 1 means something follows the brace, so the first pair gets no comma: A=1,
        // B=2 becomes {"A":1,"B":2}.
        json += (json.size() > 1 ? "," : "") + jsonText(name) + ":" + std::to_string(number);
    }
    return json + "}";
}

std::string joinedEntries(const std::vector<std::string>& entries) {
    std::string joined;
    for (const std::string& entry : entries) {
        // Compares addresses, not texts, so a later entry equal to the first still gets its
        // separator. The separator is character 31, which tq_dom_control_changed splits on; the
        // two must stay the same.
        if (&entry != entries.data()) {
            joined += '\x1f';
        }
        joined += entry;
    }
    return joined;
}

// A JSON text: the texts are the box's own button names.
std::string choicesJson(MessageButtons buttons) {
    std::string json = "[";
    // The result numbers are those of MessageResult, as are the default and refusing results that
    // messageBox() sends beside them.
    for (const MessageChoice& choice : messageChoices(buttons)) {
        json += (json.size() > 1 ? "," : "") + std::string("{\"result\":") +
                std::to_string(static_cast<int>(choice.result)) +
                ",\"name\":" + boardload::jsonText(choice.name) + "}";
    }
    return json + "]";
}

} // namespace

// The first host gets depth 0, one opened over it depth 1. openedLast changes only after load()
// has succeeded, so an exception there leaves the outer host on top.
DomDialogHost::DomDialogHost(Dialog& dialog, const DialogUnits& fontUnits, Wakeup* cancelWakeup)
    : units(fontUnits), cancelTo(cancelWakeup), input(*this, cancelWakeup),
      depth(openedLast == nullptr ? 0 : openedLast->depth + 1), outer(openedLast) {
    load(dialog);
    openedLast = this;
}

DomDialogHost::~DomDialogHost() {
    // Correct only if hosts are destroyed in the reverse order of their making, as the local host
    // in runModal() is.
    openedLast = outer;
}

DomDialogHost* DomDialogHost::innermost() {
    return openedLast;
}

void DomDialogHost::draw(const DialogTemplate& layout) {
    tq_dom_open(depth, layout.caption, units.toPixelsX(layout.width),
                units.toPixelsY(layout.height));
    for (const ControlTemplate& control : layout.controls) {
        const PixelRect area = units.toPixels(control.rect);
        tq_dom_add_control(depth, control.id, static_cast<int>(control.kind), control.text, area.x,
                           area.y, area.width, area.height,
                           flagsOf(control, area, units.baseHeight()),
                           controls().radioGroup(control.id));
    }
    // A second pass, so that the page has all the controls before it receives any state. Controls
    // with IdNone cannot be looked up by id and keep their template text.
    for (const ControlTemplate& control : layout.controls) {
        if (control.id != IdNone) {
            controlChanged(control.id);
        }
    }
}

// Built on the first call and kept, so the reference stays valid.
const std::string& DomDialogHost::pageConstants() {
    static const std::string json = [] {
        const auto kind = [](ControlKind k) { return static_cast<int>(k); };
        return "{\"kinds\":" +
               numbersJson({{"GroupBox", kind(ControlKind::GroupBox)},
                            {"Radio", kind(ControlKind::RadioButton)},
                            {"Label", kind(ControlKind::Label)},
                            {"Icon", kind(ControlKind::Icon)},
                            {"Button", kind(ControlKind::PushButton)},
                            {"DefaultButton", kind(ControlKind::DefaultButton)},
                            {"DropDown", kind(ControlKind::DropDownList)},
                            {"Edit", kind(ControlKind::Edit)},
                            {"ProgressBar", kind(ControlKind::ProgressBar)}}) +
               ",\"flags\":" +
               numbersJson({{"PassesPresses", PassesPresses},
                            {"ReportsClicks", ReportsClicks},
                            {"LiesBeneath", LiesBeneath},
                            {"Wraps", Wraps},
                            {"Centred", Centred},
                            {"Sunken", Sunken},
                            {"Bordered", Bordered}}) +
               ",\"averageWidthSample\":" + jsonText(std::string(AverageWidthSample)) + "}";
    }();
    return json;
}

int DomDialogHost::run() {
    draw(windowTemplate(openDialog()->templateId()));
    // Comes after draw(), so that a control changed during the start already exists in the page.
    start();
    while (!endedWith) {
        // A wake does not promise an input, so the queue is looked at again after each sleep.
        if (queued.empty()) {
            sleepUntilWoken(IdleSleep);
            continue;
        }
        // Taken off the queue before it runs, because the input may itself wait while the page
        // calls into this host.
        const Input next = std::move(queued.front());
        queued.pop_front();
        tq_dom_busy(depth, 1);
        next(input);
        tq_dom_busy(depth, 0);
    }
    tq_dom_close(depth);
    // Any end code other than IdOk counts as a cancel.
    return *endedWith == IdOk ? IdOk : IdCancel;
}

// Input that comes while the guard is busy is refused with false, not kept for later.
bool DomDialogHost::post(Input posted) {
    if (input.busy()) {
        return false;
    }
    queued.push_back(std::move(posted));
    wakeSleeper();
    return true;
}

void DomDialogHost::cancelFromPage() {
    // During an operation run() is still inside an input and cannot reach the queue, so the cancel
    // goes straight to the guard. Otherwise it is queued and takes its turn like other input.
    if (input.busy()) {
        input.cancel();
        return;
    }
    post([](InputGuard& guard) { guard.cancel(); });
}

// Only stores the answer and wakes the sleeper; messageBox() goes on once the page resumes it.
void DomDialogHost::answerMessageBox(MessageResult result) {
    boxAnswer = result;
    wakeSleeper();
}

void DomDialogHost::answerFileDialog(std::optional<std::string> name) {
    pickedFile = std::move(name);
    wakeSleeper();
}

// Sends the control's whole state each time, whatever part of it changed.
void DomDialogHost::controlChanged(int id) {
    const ControlStates& model = controls();
    const ProgressBarState bar = model.progressBar(id);
    tq_dom_control_changed(depth, id, model.isControlEnabled(id), model.isControlShown(id),
                           model.isChecked(id), model.controlText(id).c_str(),
                           joinedEntries(model.comboItems(id)).c_str(), model.comboSelection(id),
                           bar.low, bar.high, bar.position);
}

void DomDialogHost::focusControl(int id) {
    tq_dom_focus(depth, id);
}

void DomDialogHost::focusDialog() {
    tq_dom_focus(depth, IdNone);
}

MessageResult DomDialogHost::messageBox(const std::string& text, const std::string& caption,
                                        MessageButtons buttons, MessageIcon icon) {
    // Cleared before the box is shown, since an answer left over would end the loop at once.
    boxAnswer.reset();
    tq_dom_message_box(text.c_str(), messageCaption(caption).c_str(), choicesJson(buttons).c_str(),
                       static_cast<int>(defaultAnswer(buttons)),
                       static_cast<int>(refusingAnswer(buttons)), static_cast<int>(icon));
    // Other callbacks wake the same sleep, so only a stored answer ends the wait.
    while (!boxAnswer) {
        sleepUntilWoken(IdleSleep);
    }
    return *std::exchange(boxAnswer, std::nullopt);
}

std::optional<std::string> DomDialogHost::fileDialog(const FileDialogRequest& /*request*/) {
    // The page's picker takes any file: the window's checks judge what it holds.
    pickedFile.reset();
    tq_dom_pick_file();
    while (!pickedFile) {
        sleepUntilWoken(IdleSleep);
    }
    // Takes the answer out and leaves the outer optional empty; the result is the inner one, which
    // may itself be empty.
    return *std::exchange(pickedFile, std::nullopt);
}

// The nested dialog runs its own loop within the current call, with the same units and cancel
// wakeup. Its host's destructor makes this one innermost again.
int DomDialogHost::runModal(Dialog& nested) {
    DomDialogHost nestedHost(nested, units, cancelTo);
    return nestedHost.run();
}

void DomDialogHost::appendSystemMenuEntry(unsigned commandId, const std::string& text) {
    TemplateHost::appendSystemMenuEntry(commandId, text);
    tq_dom_menu_entry(depth, commandId, text.c_str());
}

void DomDialogHost::acceptDroppedFiles(bool accept) {
    TemplateHost::acceptDroppedFiles(accept);
    tq_dom_accept_drops(depth, accept);
}

void DomDialogHost::phaseChanged(UpdatePhase phase) {
    // The guard is what post() and cancelFromPage() ask whether an operation is under way.
    input.phaseChanged(phase);
}

} // namespace web
