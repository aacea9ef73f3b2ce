#pragma once
// The services the loader's dialogs rely on from their host: controls by id, message boxes, file
// dialogs, modal runs, one pending message at a time; plus clocks, files and text formatting.
// Qt, the console and the tests each provide a DialogHost; the dialogs never know which.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace boardload {

// ---- Clocks --------------------------------------------------------------------------------

// What ends a wait before its deadline: input from the board (told by the link's input, on the
// system's thread) or a cancel request (from any thread, but not from a signal handler). A wait
// reads generation() before it looks for input, and then sleeps until the generation moves on
// or its deadline passes, so that nothing told in between is missed.
class Wakeup {
public:
    std::uint64_t generation() const;
    void notify();
    // Until the generation is no longer `seen`, or `until`.
    void waitUntil(std::chrono::steady_clock::time_point until, std::uint64_t seen);

    // Ends every wait on this wakeup at once, and each one begun after it, until the request is
    // taken: the one who waits decides what the request means.
    void requestCancel();
    bool cancelRequested() const;
    // True once for each request (requests that come before it is taken are one).
    bool takeCancel();

private:
    mutable std::mutex lock;
    std::condition_variable changed;
    std::uint64_t count = 0;
    bool cancelled = false;
};

class Clock {
public:
    virtual ~Clock() = default;
    // A steady millisecond count for deadlines; it wraps around like the C library's clock().
    virtual std::uint32_t milliseconds() = 0;
    // Calendar time in whole seconds, for the elapsed times shown to the user.
    virtual std::int64_t calendarSeconds() = 0;

    // The waits that read this clock sleep on its wakeup.
    Wakeup& wakeup() { return wake; }
    // Sleeps until the millisecond count passes `deadline` or the wakeup's generation is no
    // longer `seen` (input came, or a cancel request); returns at once when either is so already.
    virtual void waitUntil(std::uint32_t deadline, std::uint64_t seen);
    // The loader looked for the board's input and found none yet (a serial read that waited in
    // the port): the moment a window's clock takes the window's events.
    virtual void noInputYet() {}
    // When a clock that runs events at its readings (a simulated board's timeline) has its next
    // one due: a wait that does not sleep in waitUntil reads the clock again by then.
    virtual std::optional<std::chrono::steady_clock::time_point> nextEventAt() {
        return std::nullopt;
    }

private:
    Wakeup wake;
};

// Compares across the wrap of the millisecond count.
inline bool deadlinePassed(std::uint32_t now, std::uint32_t deadline) {
    return static_cast<std::int32_t>(now - deadline) > 0;
}

class SteadyClock final : public Clock {
public:
    std::uint32_t milliseconds() override;
    std::int64_t calendarSeconds() override;
};

// Virtual time for tests and the in-process simulated board: every poll of milliseconds() moves
// time on by one poll step and runs the events that have come due, so a 40-second timeout passes
// in microseconds, deterministically. Single-threaded: events run on the polling thread, and a
// wait does not sleep (the wait's next reading of the clock moves time on).
class SimulatedClock final : public Clock {
public:
    using Event = std::function<void()>;

    explicit SimulatedClock(std::uint64_t pollStepMicros = 100,
                            std::int64_t calendarStart = 1'780'000'000);

    std::uint32_t milliseconds() override;
    std::int64_t calendarSeconds() override;
    void waitUntil(std::uint32_t, std::uint64_t) override {}

    std::uint64_t nowMicros() const { return now; }
    // Moves time on, running every event due up to the new time in time order.
    void advance(std::uint64_t micros);
    void at(std::uint64_t whenMicros, Event event);
    void after(std::uint64_t delayMicros, Event event) { at(now + delayMicros, std::move(event)); }
    bool hasPendingEvents() const { return !events.empty(); }

private:
    void runDue();

    std::uint64_t now = 0;
    std::uint64_t step;
    std::int64_t calendarBase;
    std::uint64_t sequence = 0; // keeps events of equal time in scheduling order
    std::multimap<std::pair<std::uint64_t, std::uint64_t>, Event> events;
};

// ---- Message boxes and file dialogs ----------------------------------------------------------

enum class MessageButtons { Ok, OkCancel, YesNo, AbortRetryIgnore };
enum class MessageIcon { None, Warning, Error };
enum class MessageResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct FileDialogRequest {
    bool save = false;
    // Pairs of description and patterns separated by '|', ended by "||", patterns joined by ';'.
    std::string filter;
    std::string defaultExtension;
    std::string initialName;
    bool promptOverwrite = false;
    bool pathMustExist = false;
    bool resizable = true;
};

// ---- Dialogs ---------------------------------------------------------------------------------

class DialogHost;

enum class Notification { Clicked, SelectionChanged };

// What PollAbort finds when it takes one message off the queue.
enum class PendingMessage { None, EscapeKey, Other };

// What an update is busy with. Its waits are the ones a cancel request may end (Ctrl-C, Escape,
// the close box); outside them none is asked for. A host also shows the phase's progress in its
// own unit.
enum class UpdatePhase { None, SpeedChange, Identification, Erasure, Download, RestartWait };

// Command ids of the dialogs' OK and Cancel buttons.
constexpr int IdOk = 1;
constexpr int IdCancel = 2;

// A dialog built from a template of resources.h. The host calls attach() and then
// OnInitDialog(), routes control notifications to OnCommand(), OK (id 1, Enter on a default
// OK button) to OnOk() and Cancel (id 2, Escape, the close box) to OnCancel().
class Dialog {
public:
    explicit Dialog(int templateId) : dialogTemplateId(templateId) {}
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    int templateId() const { return dialogTemplateId; }
    void attach(DialogHost& dialogHost) { attachedHost = &dialogHost; }
    DialogHost& host() const { return *attachedHost; }
    bool isAttached() const { return attachedHost != nullptr; }

    virtual bool OnInitDialog() { return true; }
    virtual void OnCommand(int /*controlId*/, Notification /*notification*/) {}
    // Data exchange from the controls; false keeps the dialog open.
    virtual bool OnOk() { return true; }
    virtual void OnCancel() {}
    virtual void OnFilesDropped(const std::vector<std::string>& /*paths*/) {}
    // A left-button press on the dialog's surface, a static text or an icon.
    virtual void OnBackgroundPressed() {}
    // The window's About entry (system menu on Windows, context menu and F1 elsewhere).
    virtual void OnSystemCommand(unsigned /*commandId*/) {}

private:
    int dialogTemplateId;
    DialogHost* attachedHost = nullptr;
};

class DialogHost {
public:
    virtual ~DialogHost() = default;

    virtual void enableControl(int id, bool enabled) = 0;
    virtual bool isControlEnabled(int id) const = 0;
    virtual void showControl(int id, bool shown) = 0;
    virtual bool isControlShown(int id) const = 0;
    virtual void setControlText(int id, const std::string& text) = 0;
    virtual std::string controlText(int id) const = 0;
    virtual void setChecked(int id, bool checked) = 0;
    virtual bool isChecked(int id) const = 0;
    virtual void focusControl(int id) = 0;
    virtual void focusDialog() = 0;

    // Combo boxes; a sorted combo inserts in order. Selecting by program sends no notification.
    virtual void comboClear(int id) = 0;
    virtual void comboAdd(int id, const std::string& text) = 0;
    virtual int comboCount(int id) const = 0;
    virtual std::string comboItem(int id, int index) const = 0;
    virtual int comboSelection(int id) const = 0; // -1: nothing selected
    virtual void comboSelect(int id, int index) = 0;

    // Progress bar.
    virtual void progressSetRange(int id, int low, int high) = 0;
    virtual void progressSetPosition(int id, int position) = 0;
    virtual void progressSetStep(int id, int step) = 0;
    virtual void progressStepIt(int id) = 0;

    // A modal box owned by this dialog's window; an empty caption stands for the application's
    // title.
    virtual MessageResult messageBox(const std::string& text, const std::string& caption,
                                     MessageButtons buttons, MessageIcon icon) = 0;
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;
    // Runs another dialog modally, owned by this one's window; returns IdOk or IdCancel.
    virtual int runModal(Dialog& dialog) = 0;
    // Ends this dialog's modal run with the given result.
    virtual void endDialog(int result) = 0;
    // Takes one pending message off the queue and dispatches it.
    virtual PendingMessage takeOneMessage() = 0;

    // An entry of the window's own menu (the system menu on Windows), whose choice reaches the
    // dialog's OnSystemCommand; a host without such a menu ignores it.
    virtual void appendSystemMenuEntry(unsigned /*commandId*/, const std::string& /*text*/) {}
    // Whether files dropped on the window reach the dialog's OnFilesDropped; none do until the
    // dialog asks.
    virtual void acceptDroppedFiles(bool /*accept*/) {}
    // Told before the first status text of each phase.
    virtual void phaseChanged(UpdatePhase /*phase*/) {}
};

// ---- Files -----------------------------------------------------------------------------------

// Who else may use a file while we have it open for reading.
enum class ShareMode { DenyNone, DenyWrite };

// A file opened for reading; closed on destruction.
class File {
public:
    File() = default;
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool open(const std::string& path, ShareMode mode);
    bool isOpen() const { return stream != nullptr; }
    // Returns the number of bytes read: fewer at the end of the file, 0 on an error.
    std::size_t read(void* buffer, std::size_t count);
    bool seek(std::uint64_t offset);
    std::uint64_t length() const;
    void close();

private:
    std::FILE* stream = nullptr;
};

struct FileStatus {
    std::uint64_t size = 0;
    std::int64_t modificationTime = 0; // calendar seconds
};

// False for a missing file.
bool getFileStatus(const std::string& path, FileStatus& status);
// The name without its folder.
std::string fileNameOf(const std::string& path);
// A calendar time in local time, with strftime's conventions.
std::string formatLocalTime(std::int64_t time, const char* format);

// ---- Text ------------------------------------------------------------------------------------

// printf-style formatting into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace boardload
