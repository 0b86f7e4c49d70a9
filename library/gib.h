#pragma once
// Number entry checks: a text turned into a 32-bit float under a sign or
// range rule, with the reason for a refusal.

#include <cstdint>
#include <string>

namespace library {

// Rule codes of the number checks; any other value applies no sign or range test.
enum number_rule : int32_t {
  rule_at_least_1 = 0,
  rule_above_0 = 1,
  rule_below_0 = 2,
  rule_at_least_0 = 3,
  rule_at_most_0 = 4,
  rule_any = 5,
};

// "" when the text passes (then `value` is written), else label & reason &
// CR LF. Whatever the rule, magnitudes above 1,000,000 are refused and
// magnitudes up to 0.000001 are taken as 0.
std::string check_number_text(const std::string& text, float& value, int32_t rule, const std::string& label);

// The value when the flag is non-zero, else 0.
inline int32_t value_if(int flag, int32_t value) { return flag != 0 ? value : 0; }

}  // namespace library
