/*
 * Checks the validation of typed numbers: text is parsed, held to the range of a million either
 * way and then to the sign rule chosen by a number. The result is an error message, empty on
 * success, and the parsed value goes out through a reference. A second helper picks between zero
 * and a given value by a flag.
 */
#include "library/gib.h"

#include <gtest/gtest.h>

namespace {

using library::check_number_text;

TEST(CheckNumberText, RulesRangeAndSmallValues) {
  const struct {
    const char* text;
    int rule;
    const char* message;  // "" when it passes
    float value;
  } cases[] = {
      {"", 5, "String must be numeric\r\n\r\n", 0},
      {"abc", 1, "String must be numeric\r\n\r\n", 0},
      {"-x", 5, "String must be numeric\r\n\r\n", 0},
      {"1e3", 1, "", 1000},
      {"1000000", 5, "", 1000000},
      {"-1000000", 4, "", -1000000},
      {"1000001", 5, "Number must be between -1000000 and 1000000\r\n", 0},
      {"-1000001", 2, "Number must be between -1000000 and 1000000\r\n", 0},
      {"1e39", 5, "Number must be between -1000000 and 1000000\r\n", 0},
      {"1e999", 5, "Number must be between -1000000 and 1000000\r\n", 0},
      {"0.0000005", 1, "", 0},
      {"-0.0000005", 2, "", 0},
      {"0.000001", 5, "", 0},
      {"0.0000011", 5, "", 0.0000011f},
      {"0", 1, "Number must be > 0\r\n", 0},
      {"0", 2, "Number must be < 0\r\n", 0},
      {"0", 3, "", 0},
      {"0", 4, "", 0},
      {"0.5", 0, "Number must be >= 1\r\n", 0},
      {"-1", 3, "Number must be >= 0\r\n", 0},
      {"1", 4, "Number must be <= 0\r\n", 0},
      {"-7", 7, "", -7},
      {"-7", -1, "", -7},
      {" 2.5 ", 0, "", 2.5f},
  };
  for (const auto& c : cases) {
    // 42 is a marker that no passing row expects, so it shows whether a refused text left the
    // caller's value untouched.
    float value = 42;
    EXPECT_EQ(check_number_text(c.text, value, c.rule, ""), c.message) << c.text << " rule " << c.rule;
    // Magnitudes up to 0.000001 come out as zero, yet 0.0000005 still passes the "> 0" rule, so
    // the sign is judged on the number as typed.
    EXPECT_FLOAT_EQ(value, c.message[0] ? 42.0f : c.value) << c.text << " rule " << c.rule;
  }
}

TEST(CheckNumberText, LabelComesFirst) {
  float value = 0;
  EXPECT_EQ(check_number_text("-3", value, 1, "Gain: "), "Gain: Number must be > 0\r\n");
}

TEST(ValueIf, FlagChoosesValue) {
  EXPECT_EQ(library::value_if(0, 12), 0);
  // Any non-zero flag, negative ones included, selects the value.
  EXPECT_EQ(library::value_if(-1, 12), 12);
  EXPECT_EQ(library::value_if(1, -3), -3);
}

}  // namespace
