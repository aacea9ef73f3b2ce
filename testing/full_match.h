#pragma once
// A matcher of the whole text against an ECMAScript regular expression (std::regex), as
// GoogleTest's MatchesRegex does with POSIX's where it has them; on Windows GoogleTest has only
// its simple expressions, without alternatives, groups or classes.

#include <gmock/gmock.h>
#include <regex>
#include <string>

namespace boardload::testing {

MATCHER_P(MatchesFully, pattern, "matches regular expression \"" + std::string(pattern) + "\"") {
    return std::regex_match(std::string(arg), std::regex(pattern));
}

} // namespace boardload::testing
