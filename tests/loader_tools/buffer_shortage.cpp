#include "tests/loader_tools/buffer_shortage.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace {
std::atomic<bool> shortage{false};
} // namespace

namespace boardload::testing {

BufferShortage::BufferShortage() {
    shortage = true;
}

BufferShortage::~BufferShortage() {
    shortage = false;
}

} // namespace boardload::testing

// The replaceable allocation function that the link's buffer comes from. Outside a shortage it
// does what the library's own does: the plain array allocation, null instead of bad_alloc.
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    if (shortage) {
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
