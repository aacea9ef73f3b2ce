#include "cli/option_checks.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace tonquill {

namespace {

template <typename Number>
NumberReading readNumber(std::string_view text, Number low, Number high, Number& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || stop != end) {
        return NumberReading::NotANumber;
    }
    if (error == std::errc::result_out_of_range) {
        return NumberReading::OutOfRange;
    }
    if (error != std::errc()) {
        return NumberReading::NotANumber;
    }
    return value < low || value > high ? NumberReading::OutOfRange : NumberReading::InRange;
}

// 86400, not 86400.000000.
template <typename Number> std::string shown(Number number) {
    std::ostringstream text;
    text << number;
    return text.str();
}

template <typename Number>
using Reader = NumberReading (*)(std::string_view, Number, Number, Number&);

template <typename Number>
CLI::Validator numberIn(Number low, Number high, Reader<Number> read, const char* kind) {
    const std::string range = shown(low) + " to " + shown(high);
    return CLI::Validator(
        [low, high, read, range](std::string& text) -> std::string {
            Number value{};
            switch (read(text, low, high, value)) {
            case NumberReading::InRange:
                return {};
            case NumberReading::NotANumber:
                return text + " is not a number";
            case NumberReading::OutOfRange:
                break;
            }
            return text + " is out of range " + range;
        },
        std::string(kind) + " in [" + shown(low) + " - " + shown(high) + "]");
}

} // namespace

NumberReading readInteger(std::string_view text, long long low, long long high, long long& value) {
    return readNumber(text, low, high, value);
}

NumberReading readDecimal(std::string_view text, double low, double high, double& value) {
    double parsed = 0; // left alone by a text out of double's range
    const NumberReading reading = readNumber(text, low, high, parsed);
    value = parsed;
    // from_chars takes "nan" and "inf", which no range holds.
    return reading != NumberReading::NotANumber && !std::isfinite(parsed)
               ? NumberReading::NotANumber
               : reading;
}

CLI::Validator integerIn(long long low, long long high) {
    return numberIn(low, high, &readInteger, "INT");
}

CLI::Validator decimalIn(double low, double high) {
    return numberIn(low, high, &readDecimal, "FLOAT");
}

const CLI::Validator NonEmpty(
    [](std::string& text) {
        return text.empty() ? std::string("an empty name names nothing") : "";
    },
    "", "NONEMPTY");

} // namespace tonquill
