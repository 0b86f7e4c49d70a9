#pragma once
// Text forms of values on the instrument's line: fixed-width upper-case hex,
// the strict decimal grammar, IEEE single floats as hex (optionally least
// significant byte first, as the "+" edition sends record fields) and
// readable escapes for traces.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// `value` in upper-case hex, zero-padded (or cut) to `digits` digits.
std::string to_hex(std::uint64_t value, int digits);

// True when `text` is one unit ID letter: "A" to "Z" or "a" to "z".
bool is_unit_id(std::string_view text);

// True when `text` is non-empty and holds only hex digits (either case).
bool is_hex(std::string_view text);

// The value of a hex text of at most 16 digits; nullopt when not hex.
std::optional<std::uint64_t> parse_hex(std::string_view text);

// Reverses the byte order of a hex field of whole bytes ("3F800000" ->
// "0000803F").
std::string swap_hex_bytes(std::string_view hex);

// Hex text of a record field of `bytes` bytes holding `value`, most
// significant byte first, or least significant first when `lsb_first`.
std::string hex_field(std::uint64_t value, int bytes, bool lsb_first);

// Hex of the bit pattern of a single-precision float (8 digits).
std::string float_hex(float value, bool lsb_first);

// The strict number grammar: blanks, optional sign, digits with an optional
// ".", optional exponent, blanks. "inf", "nan" and hex floats are not numbers.
std::optional<double> parse_decimal(std::string_view text);

// A number with "." as the decimal point: `decimals` digits after it.
std::string format_fixed(double value, int decimals);

// The shortest text that reads back as `value` ("0.3125", "10000").
std::string format_shortest(double value);

// `text` with control and non-ASCII bytes written as \r, \n, \t or \xHH,
// and "\" as "\\", for one-line trace entries.
std::string escape_bytes(std::string_view text);

}  // namespace sim
