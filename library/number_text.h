#pragma once
// The one number grammar of the suite and the number texts it writes.
//
// A numeric text is: optional blanks, an optional sign, digits with an
// optional "." and fraction (at least one digit in all), an optional exponent
// ("e" or "E", optional sign, digits), optional blanks. The decimal point is
// always ".", whatever the user's locale; "inf", "nan", hex and grouping are
// not numbers.

#include <optional>
#include <string>
#include <string_view>

namespace library {

bool is_numeric(std::string_view text);

// The value of a numeric text; nullopt when the text is not numeric. A
// numeric text beyond the range of a double gives an infinity of its sign.
std::optional<double> parse_number(std::string_view text);

// The text of a double with up to 15 significant digits ("0.1", "-5",
// "1.5E+20"), which parse_number reads back.
std::string number_text(double value);

// The text of a single-precision value with up to 7 significant digits
// ("1", "-2", "3.141593", "1.701412E+38").
std::string single_text(float value);

// The decimal text of an integer.
std::string int_text(long long value);

}  // namespace library
