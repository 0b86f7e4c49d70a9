#include "library/gib.h"

#include <cmath>
#include <optional>

#include "library/number_text.h"

namespace library {

namespace {

struct RuleTest {
  int32_t rule;
  bool (*passes)(float);
  const char* reason;
};

const RuleTest kRules[] = {
    {rule_at_least_1, [](float x) { return x >= 1; }, "Number must be >= 1"},
    {rule_above_0, [](float x) { return x > 0; }, "Number must be > 0"},
    {rule_below_0, [](float x) { return x < 0; }, "Number must be < 0"},
    {rule_at_least_0, [](float x) { return x >= 0; }, "Number must be >= 0"},
    {rule_at_most_0, [](float x) { return x <= 0; }, "Number must be <= 0"},
};

constexpr const char* kRangeReason = "Number must be between -1000000 and 1000000";

// The reason for refusing the text, or "" with `x` set to the value to store.
std::string reason_for(const std::string& text, int32_t rule, float& x) {
  std::optional<double> d = parse_number(text);
  if (!d) return "String must be numeric\r\n";
  // A number beyond a float lies far outside the range: refuse it as such.
  if (std::fabs(*d) > 3.4e38) return kRangeReason;
  x = static_cast<float>(*d);
  for (const RuleTest& r : kRules)
    if (r.rule == rule && !r.passes(x)) return r.reason;
  const float m = std::fabs(x);
  if (m <= static_cast<float>(1.0 / 1000000.0)) {
    x = 0;
  } else if (m > static_cast<float>(std::pow(10.0, 6))) {
    return kRangeReason;
  }
  return {};
}

}  // namespace

std::string check_number_text(const std::string& text, float& value, int32_t rule, const std::string& label) {
  float x = 0;
  std::string reason = reason_for(text, rule, x);
  if (!reason.empty()) return label + reason + "\r\n";
  value = x;
  return {};
}

}  // namespace library
