#pragma once
// Formats a number by a display pattern in the "#"/"0" notation:
//   "0"  a digit always shown        "#"  a digit shown only when significant
//   "."  the decimal point (always ".")   ";"  between the section for values
//   of 0 and above and the section for negative values (which then carries
//   its own sign); any other character, a "\"-escaped one or a "quoted"
//   text is shown as it stands.
// Rounds half away from zero at the last decimal place (on the value's 15
// significant digits, so 2.675 with "0.00" gives "2.68"). Integer digits
// beyond the pattern's places are all shown. A value that rounds to zero
// shows no minus sign.
// Examples: 0.5 ".0" -> ".5"; 1.23456 "0.0000" -> "1.2346"; 12.5 "###.00 Hz" ->
// "12.50 Hz"; -3 "+0.0;-0.0" -> "-3.0"; 0.5 "#.000" -> ".500".

#include <string>

namespace library {

std::string format_number(double value, const std::string& pattern);

}  // namespace library
