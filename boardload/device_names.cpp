#include "boardload/device_names.h"

#include <regex>

namespace boardload {

namespace {

std::string upperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

bool contains(const std::string& upperName, const char* fragment) {
    return upperName.find(fragment) != std::string::npos;
}

struct NameParts {
    std::string client; // what tells the client from every other
    std::string clientName;
    std::string port;
};

NameParts partsOf(const std::string& name) {
    // On ALSA the client's number tells it for sure; its name is what stands before the first
    // colon, as on JACK, whose client names hold none and are unique.
    static const std::regex alsaNumbers(R"(^(.*) (\d+):\d+$)");
    std::smatch numbered;
    const bool alsa = std::regex_match(name, numbered, alsaNumbers);
    const std::string listed = alsa ? numbered[1].str() : name;
    const std::size_t colon = listed.find(':');
    NameParts parts;
    parts.clientName = listed.substr(0, colon);
    // Appended, not "#" + number: GCC 12 at -O3 takes that insert for an overlapping copy.
    parts.client = alsa ? std::string("#").append(numbered[2].str()) : parts.clientName;
    parts.port = colon == std::string::npos ? listed : listed.substr(colon + 1);
    return parts;
}

} // namespace

void notePreference(DevicePreference& found, int index, const std::string& name) {
    const std::string upper = upperCase(name);
    if (found.preferred < 0 && (contains(upper, "-DK") || contains(upper, "-SDK") ||
                                contains(upper, "-EK") || contains(upper, "USB"))) {
        found.preferred = index;
    }
    if (found.alternative < 0 && contains(upper, "VMK31")) {
        found.alternative = index;
    }
    if (found.fallback < 0 && !isThroughPort(name)) {
        found.fallback = index;
    }
}

bool isThroughPort(const std::string& name) {
    return contains(upperCase(name), "MIDI THROUGH");
}

bool sameDevice(const std::string& outputName, const std::string& inputName) {
    const NameParts output = partsOf(outputName);
    const NameParts input = partsOf(inputName);
    // Two interfaces of one make are two clients of one name with the same port names.
    return output.client == input.client ||
           (output.clientName != input.clientName && output.port == input.port);
}

} // namespace boardload
