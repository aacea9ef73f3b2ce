#include "web/page_loader_view.h"

#include "boardload/json_text.h"
#include "boardload/message_box_rules.h"
#include "web/browser_clock.h"

#include <algorithm>
#include <emscripten/emscripten.h>
#include <utility>

// The page's side (loader.js, as Module.tqLoaderPage): each call draws and returns.
// clang-format off
EM_JS(void, tq_page_status, (const char* text, int phase), {
  Module.tqLoaderPage.status(UTF8ToString(text), phase);
});
EM_JS(void, tq_page_show, (const char* what, const char* text), {
  Module.tqLoaderPage.show(UTF8ToString(what), UTF8ToString(text));
});
EM_JS(void, tq_page_memory_type, (int index, int open), {
  Module.tqLoaderPage.memoryType(index, open);
});
EM_JS(void, tq_page_bar, (int shown, int low, int high, int position), {
  Module.tqLoaderPage.bar(!!shown, low, high, position);
});
EM_JS(void, tq_page_phase, (int phase), {
  Module.tqLoaderPage.phase(phase);
});
EM_JS(void, tq_page_transfer, (int running), {
  Module.tqLoaderPage.transfer(!!running);
});
EM_JS(void, tq_page_ask, (const char* question), {
  Module.tqLoaderPage.ask(JSON.parse(UTF8ToString(question)));
});
// clang-format on

namespace web {

namespace {

using boardload::jsonText;
using boardload::MessageResult;

// The longest sleep between two looks for the page's answer; the answer wakes it sooner.
constexpr std::chrono::milliseconds AnswerSleep{60'000};

// The question as the page's dialog shows it: the box's own caption and button names, the
// button the keyboard starts on and the one Escape gives.
std::string questionJson(const boardload::Question& question) {
    std::string choices;
    for (const boardload::MessageChoice& choice : boardload::messageChoices(question.buttons)) {
        choices += (choices.empty() ? "" : ",") + std::string("{\"result\":") +
                   std::to_string(static_cast<int>(choice.result)) +
                   ",\"name\":" + jsonText(choice.name) + "}";
    }
    return "{\"text\":" + jsonText(question.text) +
           ",\"caption\":" + jsonText(boardload::messageCaption(question.caption)) +
           ",\"icon\":" + std::to_string(static_cast<int>(question.icon)) + ",\"choices\":[" +
           choices + "],\"defaultResult\":" +
           std::to_string(static_cast<int>(boardload::defaultAnswer(question.buttons))) +
           ",\"refusingResult\":" +
           std::to_string(static_cast<int>(boardload::refusingAnswer(question.buttons))) + "}";
}

} // namespace

PageLoaderView::PageLoaderView(boardload::Wakeup& cancelWakeup, Relist relistDevices)
    : cancelTo(cancelWakeup), relist(std::move(relistDevices)) {}

bool PageLoaderView::requestStop() {
    if (phase == boardload::UpdatePhase::None) {
        return false;
    }
    stopPending = true;
    cancelTo.requestCancel();
    return true;
}

void PageLoaderView::answer(MessageResult result) {
    answered = result;
    wakeSleeper();
}

void PageLoaderView::showStatus(const std::string& text) {
    tq_page_status(text.c_str(), static_cast<int>(phase));
}

void PageLoaderView::showBoard(const std::string& description) {
    tq_page_show("board", description.c_str());
}

void PageLoaderView::showFileName(const std::string& line) {
    tq_page_show("file", line.c_str());
}

void PageLoaderView::showDestination(const std::string& text) {
    tq_page_show("destination", text.c_str());
}

void PageLoaderView::showMemoryType(std::uint16_t index) {
    tq_page_memory_type(index, -1);
}

void PageLoaderView::offerMemoryChoice(bool open) {
    tq_page_memory_type(-1, open);
}

void PageLoaderView::showProgress(bool shown) {
    barShown = shown;
    tq_page_bar(shown, barLow, barHigh, barPosition);
}

void PageLoaderView::setProgressRange(int low, int high) {
    barLow = low;
    barHigh = high;
    tq_page_bar(barShown, barLow, barHigh, barPosition);
}

void PageLoaderView::setProgressPosition(int position) {
    barPosition = position;
    tq_page_bar(barShown, barLow, barHigh, barPosition);
}

void PageLoaderView::stepProgress() {
    setProgressPosition(std::min(barPosition + barStep, barHigh));
}

void PageLoaderView::phaseChanged(boardload::UpdatePhase next) {
    phase = next;
    // A Stop made in a phase that ended without polling for it is not the next one's.
    if (phase == boardload::UpdatePhase::None) {
        stopPending = false;
    }
    tq_page_phase(static_cast<int>(phase));
}

void PageLoaderView::transferRunning(bool running) {
    tq_page_transfer(running);
}

bool PageLoaderView::abortRequested() {
    return std::exchange(stopPending, false);
}

void PageLoaderView::relistDevicesAndDetect(bool keepChoice) {
    relist(keepChoice);
}

MessageResult PageLoaderView::ask(const boardload::Question& question) {
    answered.reset();
    tq_page_ask(questionJson(question).c_str());
    while (!answered) {
        sleepUntilWoken(AnswerSleep);
    }
    return *std::exchange(answered, std::nullopt);
}

void PageLoaderView::showLinkFailure(const std::string& text) {
    ask({text, "", boardload::MessageButtons::Ok, boardload::MessageIcon::Error});
}

} // namespace web
