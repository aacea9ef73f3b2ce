#pragma once
// What a fuzz target asserts of the code under test; a broken invariant is a finding, reported
// by libFuzzer with the input that broke it.

#include <cstdlib>

namespace fuzz {

inline void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace fuzz
