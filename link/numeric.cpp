/*
 * Rounds, clamps and scales numbers, packs bit fields, and evaluates the error function and its
 * inverses. Both field functions take their scale from lowest_bit. erf_family picks one of three
 * approximations by |x|, the inverses iterate on it, and normal_quantile rescales inverse_erf.
 * Nothing here keeps state, so calls may come in any order.
 */
#include "link/numeric.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace zlink {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;  // 2^-52
// Up to this |x| erf is computed directly and erfc is 1 - erf; beyond it erfc comes first, so that
// neither is the small difference of two nearly equal numbers.
constexpr double kThreshold = 0.46875;
constexpr double kSqrtPiHalf = 0.88622692545275801365;  // sqrt(pi) / 2

// The lowest set bit as an unsigned value, so that bit 31 is representable.
uint32_t lowest_bit(uint32_t mask) {
  if (mask == 0) return 0;
  // ~mask + 1 is the two's complement negation, which shares only the lowest set bit with mask:
  // 0x0C & 0xFFFFFFF4 gives 4.
  return mask & (~mask + 1u);
}

// Coefficients of the rational approximations for erf, erfc and the scaled
// erfc in the three argument ranges (Cody's published tables).
constexpr double kA[5] = {3.16112374387056560e00, 1.13864154151050156e02, 3.77485237685302021e02,
                          3.20937758913846947e03, 1.85777706184603153e-1};
constexpr double kB[4] = {2.36012909523441209e01, 2.44024637934444173e02, 1.28261652607737228e03,
                          2.84423683343917062e03};
constexpr double kC[9] = {5.64188496988670089e-1, 8.88314979438837594e00, 6.61191906371416295e01,
                          2.98635138197400131e02, 8.81952221241769090e02, 1.71204761263407058e03,
                          2.05107837782607147e03, 1.23033935479799725e03, 2.15311535474403846e-8};
constexpr double kD[8] = {1.57449261107098347e01, 1.17693950891312499e02, 5.37181101862009858e02,
                          1.62138957456669019e03, 3.29079923573345963e03, 4.36261909014324716e03,
                          3.43936767414372164e03, 1.23033935480374942e03};
constexpr double kP[6] = {3.05326634961232344e-1, 3.60344899949804439e-1, 1.25781726111229246e-1,
                          1.60837851487422766e-2, 6.58749161529837803e-4, 1.63153871373020978e-2};
constexpr double kQ[5] = {2.56852019228982242e00, 1.87295284992346725e00, 5.27905102951428412e-1,
                          6.05183413124413191e-2, 2.33520497626869185e-3};

// |x| at most the threshold: erf directly, or the complement as asked.
double erf_small(double x, int kind) {
  double ysq = x * x;
  // Horner's scheme: the numerator's leading coefficient is stored last, the denominator's is 1
  // and not stored, and the constant terms follow after the loop.
  double num = kA[4] * ysq;
  double den = ysq;
  for (int i = 0; i < 3; ++i) {
    num = (num + kA[i]) * ysq;
    den = (den + kB[i]) * ysq;
  }
  double result = x * (num + kA[3]) / (den + kB[3]);
  if (kind != 0) result = 1 - result;
  if (kind == 2) result = std::exp(ysq) * result;
  return result;
}

// erfc(y) for y in (threshold, 4], scaled by exp(y^2) for kind 2.
double erfc_middle(double y, int kind) {
  double num = kC[8] * y;
  double den = y;
  for (int i = 0; i < 7; ++i) {
    num = (num + kC[i]) * y;
    den = (den + kD[i]) * y;
  }
  double result = (num + kC[7]) / (den + kD[7]);
  if (kind != 2) result *= std::exp(-y * y);
  return result;
}

// erfc(y) for y above 4 by the asymptotic form, scaled for kind 2.
double erfc_large(double y, int kind) {
  const double sqrt_inv_pi = std::sqrt(1 / std::numbers::pi);
  // From x_big on, exp(-y * y) is negligible and the unscaled kinds give 0. For the scaled kind,
  // from kXHuge the relative correction 1 / (2y^2), about 1.1e-16, is lost in a double, so the
  // leading term is enough.
  if (y >= x_big()) {
    if (kind != 2 || y >= kXMax) return 0;
    if (y >= kXHuge) return sqrt_inv_pi / y;
  }
  double ysq = 1 / (y * y);
  double num = kP[5] * ysq;
  double den = ysq;
  for (int i = 0; i < 4; ++i) {
    num = (num + kP[i]) * ysq;
    den = (den + kQ[i]) * ysq;
  }
  double result = ysq * (num + kP[4]) / (den + kQ[4]);
  result = (sqrt_inv_pi - result) / y;
  if (kind != 2) result *= std::exp(-y * y);
  return result;
}

}  // namespace

double x_big() { return std::sqrt(std::log(kXInf)); }
double x_neg() { return -x_big(); }

double int_floor(double x) { return std::floor(x); }
double int_ceiling(double x) { return -int_floor(-x); }

int32_t floor_to_long(double x) {
  double f = int_floor(x);
  // Must come before the cast, since NaN fails both range tests and converting it to an integer is
  // undefined.
  if (std::isnan(f)) return 0;
  if (f <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (f >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(f);
}

// Goes through the logarithm, so a must be positive; a negative base gives NaN even with a whole
// exponent.
double power_real(double a, double c) { return std::exp(std::log(a) * c); }

double safe_divide(double a, double b, double fallback) { return b == 0 ? fallback : a / b; }

double clamp_real(double x, double low, double high) {
  // The negated test sends NaN to low as well; x <= low would let it through both tests.
  if (!(x > low)) return low;
  if (x > high) return high;
  return x;
}

double log10_real(double x) { return std::log(x) / std::log(10.0); }

int32_t round_to_int16(double x) {
  if (x <= -32768) return -32768;
  if (x > 32767) return 32767;
  return floor_to_long(x + 0.5);
}

bool is_zero(double x) { return !(x > 0) && !(x < 0); }

bool nearly_equal(double a, double b) {
  if (is_zero(a)) return std::fabs(b) <= kEpsilon;
  return std::fabs(a - b) <= 2 * kEpsilon * std::fabs(a);
}

double round_half_up(double x) { return int_floor(x + 0.5); }

double round_to_multiple(double x, double step) {
  if (is_zero(step)) return x;
  return step * round_half_up(x / step);
}

double round_significant(double x, int32_t digits) {
  if (is_zero(x)) return 0;
  double sign = x < 0 ? -1 : 1;
  double v = std::fabs(x);
  // k is the decimal place of the last digit kept: 1234 with 2 digits gives floor(3.09 - 2 + 1) =
  // 2, a step of about 100 and a result of about 1200.
  double k = int_floor(log10_real(v) - digits + 1);
  double step = power_real(10, k);
  return sign * round_to_multiple(v, step);
}

int32_t shift_bits(int32_t v, int32_t n) {
  if (n == 0) return v;
  if (n > 0) {
    if (n >= 32) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(v) << n);
  }
  if (n <= -32) return 0;
  // Division truncates toward zero where >> would round down: -5 by -1 gives -2, not -3. The
  // divisor is 64-bit because 2^31 does not fit in int32_t.
  return static_cast<int32_t>(static_cast<int64_t>(v) / (int64_t{1} << -n));
}

int32_t lowest_set_bit(int32_t mask) { return static_cast<int32_t>(lowest_bit(static_cast<uint32_t>(mask))); }

int32_t field_get(int32_t word, int32_t mask) {
  uint32_t bit = lowest_bit(static_cast<uint32_t>(mask));
  if (bit == 0) return 0;
  int32_t masked = static_cast<int32_t>(static_cast<uint32_t>(word) & static_cast<uint32_t>(mask));
  // The bit value stays positive even for bit 31, so the masked word's sign survives: 0xF0000000
  // under the same mask gives -268435456 / 268435456 = -1.
  return static_cast<int32_t>(static_cast<double>(masked) / static_cast<double>(bit));
}

int32_t field_put(int32_t value, int32_t mask) {
  uint32_t bit = lowest_bit(static_cast<uint32_t>(mask));
  // Multiplying by the lowest bit shifts the value into place, negative ones included: -1 under
  // 0xF0 gives -16, whose masked bits are 0xF0.
  uint64_t product = static_cast<uint64_t>(static_cast<int64_t>(value) * static_cast<int64_t>(bit));
  return static_cast<int32_t>(static_cast<uint32_t>(product) & static_cast<uint32_t>(mask));
}

double erf_family(double x, int kind) {
  double y = std::fabs(x);
  if (y <= kThreshold) return erf_small(x, kind);
  double result = y <= 4 ? erfc_middle(y, kind) : erfc_large(y, kind);
  if (kind == 0) {
    result = (0.5 - result) + 0.5;
    return x < 0 ? -result : result;
  }
  if (kind == 1) return x < 0 ? 2 - result : result;
  // Scaled form of erfc(-y) = 2 - erfc(y); once exp(x * x) alone would overflow, kXInf is returned
  // instead.
  if (x < 0) return x < x_neg() ? kXInf : 2 * std::exp(x * x) - result;
  return result;
}

double erf_real(double x) { return erf_family(x, 0); }
double erfc_scaled(double x) { return erf_family(x, 2); }

double inverse_erfc(double y) {
  if (!(y > 0)) return kXInf / 2;
  if (!(y < 2)) return -kXInf / 2;
  if (is_zero(y - 1)) return 0;
  double z = y <= 1 ? y : 2 - y;
  double x = 0;
  double next = 0;
  for (int step = 0; step < 20; ++step) {
    // d is the Newton step for erfc(x) = z, and the next line adds the second-order (Halley)
    // correction. For y = 0.5 the first pass moves x from 0 to about 0.443.
    double d = -kSqrtPiHalf * (erfc_scaled(x) - std::exp(x * x) * z);
    next = x - d / (1 + x * d);
    if (nearly_equal(x, next)) break;
    x = next;
  }
  return y <= 1 ? next : -next;
}

double inverse_erf(double y) {
  if (is_zero(y)) return 0;
  // Toward the ends erf flattens, so the complement is solved instead: -0.8 becomes
  // -inverse_erfc(0.2). An input of 1 or more gives kXInf / 2.
  if (y > 0.5) return inverse_erfc(1 - y);
  if (y < -0.5) return -inverse_erfc(y + 1);
  double x = 0;
  double next = 0;
  for (int step = 0; step < 20; ++step) {
    double d = kSqrtPiHalf * (erf_real(x) - y) * std::exp(x * x);
    next = x - d / (1 + x * d);
    if (nearly_equal(x, next)) break;
    x = next;
  }
  return next;
}

// p = 0.5 gives 0. At p = 0 or 1 the result stays finite, because kXInf / 2 leaves room for the
// factor sqrt(2).
double normal_quantile(double p) { return inverse_erf(2 * p - 1) * 1.4142135623730951; }

double expected_range_factor(double n) {
  if (!(n > 1)) return 0;
  double ln = std::log(n);
  // The result is in units of sigma: n = 100 gives 6.44 - 1.4 - 0.02, about 5.02.
  return 3 * std::sqrt(ln) - 1.4 - (0.5 * ln - 0.39) / n;
}

double expected_range(double n, double sigma) {
  if (!(n > 1) || is_zero(sigma)) return 0;
  return expected_range_factor(n) * sigma;
}

double max_real(double a, double b) { return b >= a ? b : a; }

}  // namespace zlink
