#pragma once
// Small numeric routines shared by the link, the statistics, the front ends
// and the dialogs: integer parts and rounding, a guarded division and clamp,
// decimal logarithm and power, the bit-field rule of every configuration
// word, and the error function with its inverses.

#include <cstdint>

namespace zlink {

// Machine constants of the error-function family.
inline constexpr double kXInf = 1.79769313486227e308;
inline constexpr double kXHuge = 6.71e7;
inline constexpr double kXMax = kXInf / 8;
double x_big();  // sqrt(ln(kXInf)), about 26.64
double x_neg();  // -x_big()

double int_floor(double x);
double int_ceiling(double x);
// int_floor(x) as a 32-bit integer; values beyond the 32-bit range (and NaN)
// saturate at the nearer end (NaN gives 0) instead of overflowing.
int32_t floor_to_long(double x);
double power_real(double a, double c);
double safe_divide(double a, double b, double fallback);
double clamp_real(double x, double low, double high);
double log10_real(double x);
int32_t round_to_int16(double x);
bool is_zero(double x);
bool nearly_equal(double a, double b);
double round_half_up(double x);
double round_to_multiple(double x, double step);
double round_significant(double x, int32_t digits);
// v * 2^n for n > 0, v / 2^-n truncated toward zero for n < 0; bits beyond
// 32 are cut off.
int32_t shift_bits(int32_t v, int32_t n);
int32_t lowest_set_bit(int32_t mask);
// The field of `word` under a contiguous `mask`, shifted down to bit 0; a
// mask that includes bit 31 gives a signed value; a zero mask gives 0.
int32_t field_get(int32_t word, int32_t mask);
// `value` placed under `mask`; bits outside the mask are cut off.
int32_t field_put(int32_t value, int32_t mask);

// kind 0 erf(x), kind 1 erfc(x), kind 2 exp(x^2) erfc(x).
double erf_family(double x, int kind);
double erf_real(double x);
double erfc_scaled(double x);
double inverse_erfc(double y);
double inverse_erf(double y);
double normal_quantile(double p);
double expected_range_factor(double n);
double expected_range(double n, double sigma);
double max_real(double a, double b);

}  // namespace zlink
