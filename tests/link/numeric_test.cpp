/*
 * Checks the numeric helpers: rounding, saturating conversions, bit fields, the error function
 * with its inverses, and the expected range of a sample. Each is a plain function of its
 * arguments, so the tests need no set-up and can run in any order. Most expected values are exact;
 * where a result is approximated, it is compared with the C library or a known constant within a
 * stated tolerance.
 */
#include "link/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace zlink;

TEST(Numeric, RoundingRules) {
  // Halves round towards plus infinity, so 2.5 gives 3 but -2.5 gives -2. Multiples follow the
  // same rule: -7 / 2 is -3.5, which becomes -3 and then -6. A multiple of 0 returns the value
  // unchanged, and a division by 0 returns the third argument.
  struct Case {
    double got, want;
  } cases[] = {
      {int_floor(-2.5), -3},        {int_ceiling(-2.5), -2},
      {round_half_up(-2.5), -2},    {round_half_up(2.5), 3},
      {round_to_multiple(7, 2), 8}, {round_to_multiple(-7, 2), -6},
      {round_to_multiple(7, 0), 7}, {round_significant(-12.6, 2), -13},
      {round_significant(0, 3), 0}, {safe_divide(1, 0, 5), 5},
      {safe_divide(6, 3, 5), 2},    {clamp_real(0, 0, 1), 0},
      {clamp_real(-4, 0, 1), 0},    {clamp_real(2, 0, 1), 1},
      {clamp_real(0.5, 0, 1), 0.5},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
  EXPECT_NEAR(round_significant(123456, 2), 120000, 1e-9);
}

TEST(Numeric, IntegerConversionsSaturateInsteadOfOverflowing) {
  EXPECT_EQ(round_to_int16(32767.2), 32767);
  EXPECT_EQ(round_to_int16(-40000), -32768);
  EXPECT_EQ(round_to_int16(1.5), 2);
  EXPECT_EQ(round_to_int16(-32767.6), -32768);
  EXPECT_EQ(floor_to_long(-0.5), -1);
  EXPECT_EQ(floor_to_long(1e12), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(floor_to_long(-1e12), std::numeric_limits<int32_t>::min());
  // Converting NaN or an out-of-range double to an integer is undefined in C++, so these cases
  // must be caught before the cast.
  EXPECT_EQ(floor_to_long(std::nan("")), 0);
}

TEST(Numeric, NearlyEqualIsRelativeToTheFirstArgument) {
  // A tolerance relative to 0 would be 0, so a small absolute one applies there. Near 1, a
  // difference of one unit in the last place (2^-52) passes and eight units (2^-49) fail.
  EXPECT_TRUE(nearly_equal(0, 1e-16));
  EXPECT_FALSE(nearly_equal(0, 1e-15));
  EXPECT_TRUE(nearly_equal(1, 1 + std::ldexp(1.0, -52)));
  EXPECT_FALSE(nearly_equal(1, 1 + std::ldexp(1.0, -49)));
  EXPECT_TRUE(is_zero(-0.0));
  EXPECT_EQ(max_real(1, 2), 2);
}

TEST(Numeric, BitFields) {
  EXPECT_EQ(shift_bits(1, 11), 2048);
  // A negative count shifts right but rounds towards zero: -7 / 2 gives -3, where an arithmetic
  // shift would give -4.
  EXPECT_EQ(shift_bits(-7, -1), -3);
  EXPECT_EQ(shift_bits(5, 0), 5);
  EXPECT_EQ(shift_bits(1, 40), 0);
  EXPECT_EQ(lowest_set_bit(0x0070), 16);
  EXPECT_EQ(lowest_set_bit(0), 0);
  // The masked value is divided by the mask's lowest bit: 0x0494 & 0x00E0 is 0x80, and 0x80 / 0x20
  // is 4.
  EXPECT_EQ(field_get(0x0494, 0x00E0), 4);
  EXPECT_EQ(field_get(0x21, 0xF0), 2);
  EXPECT_EQ(field_get(static_cast<int32_t>(0x80000000u), static_cast<int32_t>(0xFF000000u)), -128);
  EXPECT_EQ(field_get(0x1234, 0), 0);
  EXPECT_EQ(field_put(2, 0x0018), 0x10);
  // 5 * 8 is 0x28, and the mask keeps only 0x08; bits that do not fit the field are dropped.
  EXPECT_EQ(field_put(5, 0x0018), 0x08);
  EXPECT_EQ(field_put(-1, 0x0070), 0x70);
  EXPECT_EQ(field_put(7, 0), 0);
  // Bit 31 alone: the lowest set bit is bit 31, not an overflow.
  EXPECT_EQ(lowest_set_bit(static_cast<int32_t>(0x80000000u)), static_cast<int32_t>(0x80000000u));
  // A field that reaches bit 31 is read as signed, so a single set bit there means -1.
  EXPECT_EQ(field_get(static_cast<int32_t>(0x80000000u), static_cast<int32_t>(0x80000000u)), -1);
  EXPECT_EQ(field_put(1, static_cast<int32_t>(0x80000000u)), static_cast<int32_t>(0x80000000u));
}

// The approximations agree with the C library to a few units in the last place.
TEST(Numeric, ErrorFunctionMatchesTheLibraryAcrossItsRanges) {
  const double xs[] = {-30, -6, -4.5, -4,    -1.3, -0.46875, -0.2, 0, 1e-10, 0.1, 0.46875,
                       0.5, 1,  2.2,  3.999, 4,    4.001,    5.5,  9, 26.5,  27};
  for (double x : xs) {
    double e = std::erf(x);
    double c = std::erfc(x);
    EXPECT_NEAR(erf_family(x, 0), e, 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(e))) << x;
    // Near x = 27 erfc is smaller than the normal range of a double, and a purely relative
    // tolerance would be too strict; the 1e-300 allows for that.
    EXPECT_NEAR(erf_family(x, 1), c, 8 * std::numeric_limits<double>::epsilon() * std::fabs(c) + 1e-300) << x;
    if (x > -5) {
      double s = std::exp(x * x) * c;
      EXPECT_NEAR(erfc_scaled(x), s, 1e-13 * s) << x;
    }
  }
  // exp(900) is beyond the range of a double, so the function returns its largest value instead.
  EXPECT_EQ(erfc_scaled(-30), kXInf);
  EXPECT_NEAR(erfc_scaled(1e8), 1 / (std::sqrt(M_PI) * 1e8), 1e-22);
  EXPECT_EQ(erfc_scaled(kXMax), 0);
}

TEST(Numeric, InversesAndQuantiles) {
  EXPECT_EQ(normal_quantile(0.5), 0);
  EXPECT_NEAR(normal_quantile(0.975), 1.959963984540054, 1e-12);
  EXPECT_NEAR(normal_quantile(0.001), -3.090232306167814, 1e-10);
  // The true result is infinite at the ends of the domain; a large finite value with the right
  // sign stands in for it.
  EXPECT_EQ(inverse_erf(1), kXInf / 2);
  EXPECT_EQ(inverse_erfc(0), kXInf / 2);
  EXPECT_EQ(inverse_erfc(2), -kXInf / 2);
  EXPECT_EQ(inverse_erfc(1), 0);
  // The way back uses the C library's function, so an error in erf_family cannot hide one in the
  // inverse.
  for (double y : {0.01, 0.3, 0.7, 1.5, 1.99}) EXPECT_NEAR(std::erfc(inverse_erfc(y)), y, 1e-14) << y;
  for (double y : {-0.9, -0.4, 0.2, 0.45, 0.8}) EXPECT_NEAR(std::erf(inverse_erf(y)), y, 1e-14) << y;
}

TEST(Numeric, ExpectedRange) {
  // A single reading has no range, and neither has a sample without spread. Otherwise the result
  // is the factor for the sample size times the spread.
  EXPECT_EQ(expected_range(1, 3), 0);
  EXPECT_EQ(expected_range(10, 0), 0);
  EXPECT_NEAR(expected_range_factor(2), 1.1194, 1e-4);
  EXPECT_NEAR(expected_range_factor(10), 3.0762, 1e-4);
  EXPECT_NEAR(expected_range(10, 2), 2 * expected_range_factor(10), 1e-15);
}

}  // namespace
