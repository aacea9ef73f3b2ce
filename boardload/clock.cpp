#include "framework.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <ctime>
#include <sys/stat.h>
#include <utility>

namespace boardload {

// ---- Clocks --------------------------------------------------------------------------------

std::uint64_t Wakeup::generation() const {
    const std::lock_guard held(lock);
    return count;
}

void Wakeup::notify() {
    {
        const std::lock_guard held(lock);
        ++count;
    }
    changed.notify_all();
}

void Wakeup::requestCancel() {
    {
        const std::lock_guard held(lock);
        cancelled = true;
    }
    notify();
}

bool Wakeup::cancelRequested() const {
    const std::lock_guard held(lock);
    return cancelled;
}

bool Wakeup::takeCancel() {
    const std::lock_guard held(lock);
    return std::exchange(cancelled, false);
}

void Wakeup::waitUntil(std::chrono::steady_clock::time_point until, std::uint64_t seen) {
    std::unique_lock held(lock);
    changed.wait_until(held, until, [&] { return count != seen || cancelled; });
}

void Clock::waitUntil(std::uint32_t deadline, std::uint64_t seen) {
    const auto left = static_cast<std::int32_t>(deadline - milliseconds());
    if (left < 0) {
        return;
    }
    // One millisecond more: the count moves on within its millisecond.
    wake.waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(left + 1), seen);
}

std::uint32_t SteadyClock::milliseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::int64_t SteadyClock::calendarSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

SimulatedClock::SimulatedClock(std::uint64_t pollStepMicros, std::int64_t calendarStart)
    : step(pollStepMicros), calendarBase(calendarStart) {}

std::uint32_t SimulatedClock::milliseconds() {
    advance(step);
    return static_cast<std::uint32_t>(now / 1000);
}

std::int64_t SimulatedClock::calendarSeconds() {
    return calendarBase + static_cast<std::int64_t>(now / 1'000'000);
}

void SimulatedClock::advance(std::uint64_t micros) {
    const std::uint64_t target = now + micros;
    // An event may schedule further events; those due before the target run in this advance.
    while (!events.empty() && events.begin()->first.first <= target) {
        now = std::max(now, events.begin()->first.first);
        runDue();
    }
    now = std::max(now, target);
}

void SimulatedClock::at(std::uint64_t whenMicros, Event event) {
    events.emplace(std::make_pair(whenMicros, sequence++), std::move(event));
}

void SimulatedClock::runDue() {
    while (!events.empty() && events.begin()->first.first <= now) {
        Event event = std::move(events.begin()->second);
        events.erase(events.begin());
        event();
    }
}

// ---- Files -----------------------------------------------------------------------------------

namespace {
bool isRegularFile(const std::string& path, struct stat& info) {
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

// POSIX knows no share modes: others may always read and write, which is what both modes allow
// of the readers that matter.
bool File::open(const std::string& path, ShareMode /*mode*/) {
    close();
    struct stat info {};
    if (!isRegularFile(path, info))
        return false;
    stream = std::fopen(path.c_str(), "rb");
    return stream != nullptr;
}

std::size_t File::read(void* buffer, std::size_t count) {
    return stream ? std::fread(buffer, 1, count, stream) : 0;
}

bool File::seek(std::uint64_t offset) {
    return stream && ::fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::uint64_t File::length() const {
    struct stat info {};
    if (!stream || ::fstat(::fileno(stream), &info) != 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

void File::close() {
    if (stream)
        std::fclose(stream);
    stream = nullptr;
}

bool getFileStatus(const std::string& path, FileStatus& status) {
    struct stat info {};
    if (!isRegularFile(path, info))
        return false;
    status.size = static_cast<std::uint64_t>(info.st_size);
    status.modificationTime = static_cast<std::int64_t>(info.st_mtime);
    return true;
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string formatLocalTime(std::int64_t time, const char* format) {
    const auto seconds = static_cast<std::time_t>(time);
    std::tm local{};
    if (!::localtime_r(&seconds, &local))
        return {};
    char text[256];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

// ---- Text ------------------------------------------------------------------------------------

std::string format(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), fmt, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

} // namespace boardload
