#pragma once
// Median, 99th percentile and maximum of a set of timings.

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct SampleSummary {
    std::size_t count = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
};

// Nearest-rank percentiles; all zero for no samples.
SampleSummary summarize(std::vector<double> samples);

} // namespace bench
