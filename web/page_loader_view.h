#pragma once
// The LoaderView of the page's loader: what the session shows goes to the page's own layout
// (loader.js, as Module.tqLoaderPage), each call drawing and returning at once; a question is the
// page's modal dialog, whose answer the session waits for, asleep in the page's event loop. The
// page's Stop is the Escape key of a window: within an update's phases a cancel request, which
// ends the wait it falls into and which the update's next poll takes as the user's abort.

#include "boardload/clock.h"
#include "boardload/loader_view.h"

#include <functional>
#include <optional>

namespace web {

class PageLoaderView final : public boardload::LoaderView {
public:
    // The devices listed again and the board detected, keeping the choice where asked to.
    using Relist = std::function<void(bool keepChoice)>;

    PageLoaderView(boardload::Wakeup& cancelTo, Relist relist);

    // The page's Stop; false, doing nothing, outside an update's phases.
    bool requestStop();
    // The page's answer to the question it shows.
    void answer(boardload::MessageResult result);

    void showStatus(const std::string& text) override;
    void showBoard(const std::string& description) override;
    void showFileName(const std::string& line) override;
    void showDestination(const std::string& text) override;
    void showMemoryType(std::uint16_t index) override;
    void offerMemoryChoice(bool open) override;
    void showProgress(bool shown) override;
    void setProgressRange(int low, int high) override;
    void setProgressPosition(int position) override;
    void setProgressStep(int step) override { barStep = step; }
    void stepProgress() override;
    void phaseChanged(boardload::UpdatePhase phase) override;
    void transferRunning(bool running) override;
    bool abortRequested() override;
    void relistDevicesAndDetect(bool keepChoice) override;
    boardload::MessageResult ask(const boardload::Question& question) override;
    void showLinkFailure(const std::string& text) override;

private:
    boardload::Wakeup& cancelTo;
    Relist relist;
    boardload::UpdatePhase phase = boardload::UpdatePhase::None;
    bool stopPending = false;
    std::optional<boardload::MessageResult> answered;
    bool barShown = false;
    int barLow = 0;
    int barHigh = 0;
    int barPosition = 0;
    int barStep = 1;
};

} // namespace web
