/*
 * Sorts its own copy of the timings, then reads each percentile as an actual sample by position.
 */
#include "bench/sample_summary.h"

#include <algorithm>
#include <cmath>

namespace bench {

namespace {

double rank(const std::vector<double>& sorted, double fraction) {
    // Ten samples at 0.99 give ceil(9.9) = 10, so index 9; the clamp needs a non-empty vector.
    const auto position =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(position, 1, sorted.size()) - 1];
}

} // namespace

SampleSummary summarize(std::vector<double> samples) {
    if (samples.empty()) {
        return {};
    }
    std::sort(samples.begin(), samples.end());
    return {samples.size(), rank(samples, 0.5), rank(samples, 0.99), samples.back()};
}

} // namespace bench
