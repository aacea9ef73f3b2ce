#pragma once
// While one lives, the allocations that may fail (new (std::nothrow) T[n]) do fail, as when the
// machine has no memory left for a link's SysEx buffer.

namespace boardload::testing {

class BufferShortage {
public:
    BufferShortage();
    ~BufferShortage();
    BufferShortage(const BufferShortage&) = delete;
    BufferShortage& operator=(const BufferShortage&) = delete;
};

} // namespace boardload::testing
