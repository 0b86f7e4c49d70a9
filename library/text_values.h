#pragma once
// Small text and value helpers shared by every program: flag conversions,
// the display pattern of a reading, splitting, joining, searching, inserting
// and replacing in texts, backslash escapes, list membership, digits in any
// radix and eight-digit hex text. Positions are 1-based and comparisons exact.

#include <cstdint>
#include <string>
#include <vector>

class QAbstractButton;

namespace library {

// Flags: 0 is false, anything else true; -1 is the canonical true.
void set_check_box_value(int flag, QAbstractButton* box);
int16_t bool_to_bit(int16_t value);
int32_t long_to_bit(int32_t value);
int16_t normalize_bool(int16_t value);
// The value when the button is checked, else 0 (bits of a word are summed so).
int32_t value_if_checked(const QAbstractButton* control, int32_t value);
inline int32_t long_value(int32_t value) { return value; }

// A pattern ("#"/"0" notation, see number_format.h) that shows the value with
// the given number of significant digits; with `plus`, a "+...;-..." pattern.
std::string number_format_pattern(double value, int significant, bool plus);

// Cuts `text` at `delimiter` into at most parts.size() - 1 parts (one part for
// an array of one element), stored from element 0; the last part keeps the
// rest. An empty delimiter cuts single characters. Returns the parts stored.
int split_text(const std::string& text, const std::string& delimiter, std::vector<std::string>& parts);

std::string repeat_text(const std::string& text, int count);

// Position of the n-th occurrence of `searched` at or after `start` (each
// next search starts one character after the previous hit), 0 when there are
// fewer. For n <= 0 the last occurrence, or start - 1 when there is none.
int find_nth(const std::string& text, const std::string& searched, int start, int n);

// The insertion placed before the character at `position` (clamped to the text).
std::string insert_text(const std::string& text, int position, const std::string& insertion);

// The separator and each element appended in turn, then every leading copy of
// the separator removed.
std::string join_values(const std::string& separator, const std::vector<std::string>& values);

// Every occurrence replaced, left to right; a replacement is never searched again.
std::string replace_text(const std::string& text, const std::string& searched, const std::string& replacement);

// Decodes \n (LF), \r (CR), \t, \0, \f, \b, \v and "\\"; any other backslash is kept.
std::string unescape_text(const std::string& text);

// How many times `searched` stands in the text, overlapping ones counted
// ("aaa" holds "aa" twice); 0 for an empty `searched`.
int16_t count_occurrences(const std::string& text, const std::string& searched);

// The item when it equals one element of the delimited list, else "".
std::string find_in_list(const std::string& item, const std::string& delimiter, const std::string& list);

// True when the item stands in the list at position 1 + k * item length
// (a list of equal-width entries written one after the other).
bool in_fixed_list(const std::string& item, const std::string& list);

// True when the text is exactly CR LF, LF or CR.
bool is_line_break(const std::string& text);

// The value's digits in the radix (2 to 64); the caller's variable ends as 0.
std::string radix_text(int32_t& value, int radix);

// "A" for 0, "B" for 1, ...
std::string channel_letter(int32_t index);

// Reads the leading decimal digits (after a sign when `sign_allowed`) into
// `value` and returns the position after them. A run of digits beyond
// 2147483647 saturates there.
int parse_leading_int(const std::string& text, int32_t& value, bool sign_allowed);

// Upper-case hex of the 32-bit value, eight digits.
std::string hex8(int32_t value);

}  // namespace library
