#pragma once
// Finding a port of another program in a MIDI system's listing by part of its name.

#include <functional>
#include <string>

namespace boardload {

// The index of the first name that contains part, or -1.
inline int indexOf(unsigned count, const std::function<std::string(unsigned)>& name,
                   const std::string& part) {
    for (unsigned i = 0; i < count; ++i)
        if (name(i).find(part) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

} // namespace boardload
