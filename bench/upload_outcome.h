#pragma once
// What an Update in a bench program left, and how its texts go into a line of key=value pairs.

#include <string>

namespace bench {

struct UploadOutcome {
    // The status box when the transfer ended.
    std::string result;
    double seconds = 0; // from the click on Update to its end
};

// A window's text as one quoted value: line breaks as '|', tabs as spaces.
std::string onOneLine(std::string text);

} // namespace bench
