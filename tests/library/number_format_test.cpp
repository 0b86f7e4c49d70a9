/*
 * Runs values through format_number and compares the text exactly. The first table feeds in
 * patterns written by hand; the second test lets number_format_pattern build the pattern from the
 * value, so the two functions are checked as a pair.
 */
#include "library/number_format.h"

#include <gtest/gtest.h>

#include "library/text_values.h"

namespace {

using library::format_number;

// Halves round away from zero on the decimal digits, so 2.675 gives 2.68 and -2.5 gives -3. The
// sign is settled after rounding: -0.01 rounds to zero and takes the positive section, "+0.0". A #
// drops a leading zero, but after a 0 it holds its place, so 7 in "0##" is "007".
TEST(NumberFormat, PatternsOfTheSuite) {
  const struct {
    double value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {0.5, ".0", ".5"},
      {12.5, ".0", "12.5"},
      {0.04, ".0", ".0"},
      {1.23456, "0.0000", "1.2346"},
      {-1.23456, "0.0000", "-1.2346"},
      {0.5, "#.000", ".500"},
      {3, "#.000", "3.000"},
      {12.5, "###.00 Hz", "12.50 Hz"},
      {0, "###.00 Hz", ".00 Hz"},
      {0.5, "##0.00", "0.50"},
      {123456.789, "##0.00", "123456.79"},
      {2.675, "0.00", "2.68"},
      {-2.5, "0", "-3"},
      {2.5, "0", "3"},
      {0.45, "0.0", "0.5"},
      {9.995, "0.00", "10.00"},
      {999.96, "##0.0", "1000.0"},
      {7, "000", "007"},
      {7, "0##", "007"},
      {1.5, "0.0#", "1.5"},
      {1.25, "0.0#", "1.25"},
      {-0.001, "0.00", "0.00"},
      {3, "+0.0;-0.0", "+3.0"},
      {-3, "+0.0;-0.0", "-3.0"},
      {0, "+0.0;-0.0", "+0.0"},
      {-0.01, "+0.0;-0.0", "+0.0"},
      {-3, "0.0;(0.0)", "(3.0)"},
      {5, "\\#0 \"units\"", "#5 units"},
      {1e20, "#0", "100000000000000000000"},
      {1e-20, "0.000", "0.000"},
      {42, "Hz", "Hz"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

// The zero before the point counts as a digit, so 0.5 at six digits is "0.50000". The minus does
// not count here: -50.5 still shows six digits.
TEST(NumberFormat, ShowsReadingsWithTheirSignificantDigits) {
  // The patterns the display builds keep the significant digits asked for.
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.5, "0.50000"}, {50.123456, "50.1235"}, {5000.5, "5000.50"}, {123456.7, "123457"}, {-50.5, "-50.5000"}};
  for (const auto& c : cases) EXPECT_EQ(format_number(c.value, library::number_format_pattern(c.value, 6, false)), c.text);
  // With the last argument true the sign takes one of the four places, which leaves three digits
  // for either sign.
  EXPECT_EQ(format_number(1.5, library::number_format_pattern(1.5, 4, true)), "+1.50");
  EXPECT_EQ(format_number(-1.5, library::number_format_pattern(-1.5, 4, true)), "-1.50");
}

}  // namespace
