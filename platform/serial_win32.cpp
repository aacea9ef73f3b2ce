#include "platform/serial_win32.h"

#define WIN32_LEAN_AND_MEAN
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>
#include <windows.h>

namespace platform {

using boardload::SerialSpeed;

namespace {

// What CreateFile needs before a device name: without it COM10 and above do not open.
constexpr const char* DevicePrefix = "\\\\.\\";

std::string withoutDevicePrefix(const std::string& path) {
    return path.rfind(DevicePrefix, 0) == 0 ? path.substr(std::strlen(DevicePrefix)) : path;
}

std::string comPath(unsigned number) {
    return DevicePrefix + ("COM" + std::to_string(number));
}

// How long a write may wait for the line to take its bytes before it gives up.
constexpr DWORD WriteStallMs = 2000;

// The number of a device named COM<n>, in any case: Windows' device names know none (a user's
// --serial com5 included).
std::optional<unsigned> comNumber(const std::string& name) {
    if (name.size() < 4 || name.size() > 6 || std::toupper(name[0]) != 'C' ||
        std::toupper(name[1]) != 'O' || std::toupper(name[2]) != 'M')
        return std::nullopt;
    unsigned number = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        number = number * 10 + static_cast<unsigned>(name[i] - '0');
    }
    if (number < 1 || number > 255)
        return std::nullopt;
    return number;
}

// The ports the serial drivers have announced: the values of SERIALCOMM are port names.
void addAnnouncedPorts(std::set<unsigned>& numbers) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    for (DWORD index = 0;; ++index) {
        char valueName[256];
        DWORD nameLength = sizeof valueName;
        char data[64] = {};
        DWORD dataLength = sizeof data - 1;
        DWORD type = 0;
        const LSTATUS status = ::RegEnumValueA(key, index, valueName, &nameLength, nullptr, &type,
                                               reinterpret_cast<BYTE*>(data), &dataLength);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        if (const auto number = comNumber(std::string(data)))
            numbers.insert(*number);
    }
    ::RegCloseKey(key);
}

// The COM<n> names among the DOS devices: a port's driver may name it there and leave
// SERIALCOMM alone.
void addDosDevicePorts(std::set<unsigned>& numbers) {
    std::vector<char> names(16384);
    for (;;) {
        const DWORD length =
            ::QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size()));
        if (length != 0)
            break;
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || names.size() >= (1u << 22))
            return;
        names.resize(names.size() * 2);
    }
    for (const char* name = names.data(); *name != '\0'; name += std::strlen(name) + 1)
        if (const auto number = comNumber(name))
            numbers.insert(*number);
}

// A port without modem lines (a pseudo-terminal under Wine) cannot drop them: that is no
// failure.
void holdModemLinesOff(HANDLE handle) {
    ::EscapeCommFunction(handle, CLRDTR);
    ::EscapeCommFunction(handle, CLRRTS);
}

class Win32SerialPort final : public boardload::SerialPort {
public:
    explicit Win32SerialPort(HANDLE opened) : handle(opened) {}
    ~Win32SerialPort() override {
        drain();
        ::CloseHandle(handle);
    }
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    bool configure(SerialSpeed speed) override {
        DCB settings{};
        settings.DCBlength = sizeof settings;
        if (!::GetCommState(handle, &settings))
            return false;
        settings.BaudRate = speed == SerialSpeed::Baud115200 ? CBR_115200 : CBR_38400;
        settings.ByteSize = 8;
        settings.Parity = NOPARITY;
        settings.StopBits = ONESTOPBIT;
        settings.fBinary = TRUE;
        settings.fParity = FALSE;
        settings.fOutxCtsFlow = FALSE;
        settings.fOutxDsrFlow = FALSE;
        settings.fDtrControl = DTR_CONTROL_DISABLE;
        settings.fDsrSensitivity = FALSE;
        settings.fTXContinueOnXoff = TRUE;
        settings.fOutX = FALSE;
        settings.fInX = FALSE;
        settings.fErrorChar = FALSE;
        settings.fNull = FALSE;
        settings.fRtsControl = RTS_CONTROL_DISABLE;
        settings.fAbortOnError = FALSE;
        if (!::SetCommState(handle, &settings))
            return false;
        holdModemLinesOff(handle);
        return true;
    }

    bool read(std::uint8_t* destination, std::size_t count, std::size_t& got) override {
        got = 0;
        if (lost) {
            return false;
        }
        DWORD n = 0;
        DWORD errors = 0;
        // A device that went away may read as nothing at all; it has no line state left.
        if (!::ReadFile(handle, destination, static_cast<DWORD>(count), &n, nullptr) ||
            (n == 0 && !::ClearCommError(handle, &errors, nullptr))) {
            lost = true;
            return false;
        }
        got = n;
        return true;
    }

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            DWORD n = 0;
            if (!::WriteFile(handle, bytes + done, static_cast<DWORD>(count - done), &n, nullptr) ||
                n == 0)
                return false; // the port failed, or took nothing within WriteStallMs
            done += n;
        }
        return true;
    }

    void drain() override { ::FlushFileBuffers(handle); }

private:
    HANDLE handle;
    bool lost = false;
};

// A read returns at once with what has arrived, even nothing: the link sleeps its poll in the
// loader's clock.
bool setReadTimeouts(HANDLE handle) {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = WriteStallMs;
    return ::SetCommTimeouts(handle, &timeouts) != 0;
}

} // namespace

void Win32SerialSystem::registerPort(unsigned portNumber, std::string path) {
    registered[portNumber] = std::move(path);
}

bool Win32SerialSystem::hasDevice(const std::string& path) {
    char target[MAX_PATH];
    std::error_code error;
    return ::QueryDosDeviceA(withoutDevicePrefix(path).c_str(), target, sizeof target) != 0 ||
           std::filesystem::exists(path, error);
}

std::string Win32SerialSystem::devicePath(unsigned portNumber) const {
    if (const auto found = registered.find(portNumber); found != registered.end()) {
        const auto named = comNumber(withoutDevicePrefix(found->second));
        return named ? comPath(*named) : found->second;
    }
    return portNumber >= 1 && portNumber <= 255 ? comPath(portNumber) : std::string();
}

std::map<unsigned, std::string> Win32SerialSystem::ports() const {
    std::set<unsigned> numbers;
    addAnnouncedPorts(numbers);
    addDosDevicePorts(numbers);
    for (const auto& [number, path] : registered)
        numbers.insert(number);
    std::map<unsigned, std::string> all;
    for (const unsigned number : numbers)
        all[number] = devicePath(number);
    return all;
}

std::unique_ptr<boardload::SerialPort> Win32SerialSystem::open(unsigned portNumber) {
    const std::string path = devicePath(portNumber);
    if (path.empty())
        return nullptr;
    // Share mode 0: a second open of the port fails while we hold it, and we fail on a port
    // another program holds.
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    // A path that is no communication port (a plain file) has no line settings.
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!::GetCommState(handle, &settings) || !setReadTimeouts(handle)) {
        ::CloseHandle(handle);
        return nullptr;
    }
    holdModemLinesOff(handle);
    return std::make_unique<Win32SerialPort>(handle);
}

} // namespace platform
