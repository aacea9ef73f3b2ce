#pragma once
// Checks of what the command line gives. A text that is no number ("abc", "nan") is told apart
// from a number outside its range ("-5", "99999999999999999999"), for the options' values and for
// the values of `preset write`; an option that names a file or device must not be given empty,
// where leaving it out would take something else.

#include <CLI/CLI.hpp>
#include <string_view>

namespace tonquill {

enum class NumberReading { InRange, NotANumber, OutOfRange };

// A decimal integer, the whole text; a sign is part of the number.
NumberReading readInteger(std::string_view text, long long low, long long high, long long& value);
// A decimal number, the whole text; nan and the infinities are none.
NumberReading readDecimal(std::string_view text, double low, double high, double& value);

// The checks of an option's value, saying "TEXT is not a number" or "TEXT is out of range LOW to
// HIGH"; the help shows the range as CLI11's own range checks do.
CLI::Validator integerIn(long long low, long long high);
CLI::Validator decimalIn(double low, double high);

// The check of an option that names something: "an empty name names nothing".
extern const CLI::Validator NonEmpty;

} // namespace tonquill
