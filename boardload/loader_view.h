#pragma once
// What a loader session shows and asks while it works. The loader's window draws each into its
// controls; another face may show them its own way. Questions come as values with their texts
// and buttons; the link's own failures come as notices.

#include "boardload/dialog.h"

#include <cstdint>
#include <string>

namespace boardload {

class LoaderView : public LinkNotices, public QuestionAsker {
public:
    // The status lines: the chosen file's state, each step's text, the result line.
    virtual void showStatus(const std::string& text) = 0;
    // The board as the last identification described it; empty before one.
    virtual void showBoard(const std::string& description) = 0;
    // The chosen file, as its name line shows it.
    virtual void showFileName(const std::string& line) = 0;
    // The destination address as its field shows it ("0x70000").
    virtual void showDestination(const std::string& text) = 0;
    // The memory type (0 RAM, 1 flash), and whether the board leaves the choice to the user.
    virtual void showMemoryType(std::uint16_t index) = 0;
    virtual void offerMemoryChoice(bool open) = 0;

    // The progress bar: shown while a step counts, its range, its position, its step, one step.
    virtual void showProgress(bool shown) = 0;
    virtual void setProgressRange(int low, int high) = 0;
    virtual void setProgressPosition(int position) = 0;
    virtual void setProgressStep(int step) = 0;
    virtual void stepProgress() = 0;

    // Told before the first status text of each phase of an Update.
    virtual void phaseChanged(UpdatePhase phase) = 0;
    // An Update's transfer begins (true) or has ended (false): the face keeps the user's input
    // from what the transfer has fixed.
    virtual void transferRunning(bool running) = 0;
    // Takes one pending input of the user's; true when it asks to abort (the Escape key).
    virtual bool abortRequested() = 0;
    // The devices are listed anew and the board detected on the choice the face holds, kept
    // where it still names a device when keepChoice is true: the look for a restarted board.
    virtual void relistDevicesAndDetect(bool keepChoice) = 0;
};

} // namespace boardload
