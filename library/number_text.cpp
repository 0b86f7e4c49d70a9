/*
 * Checks text against a hand-written number grammar and converts between such text and
 * floating-point values through the standard charconv functions. is_numeric and parse_number share
 * one scan, numeric_core, so the test and the conversion agree on what a number looks like. In the
 * other direction, number_text and single_text share general_text and differ in the number of
 * significant digits they ask for.
 */
#include "library/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace library {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text without its surrounding blanks, when it follows the grammar.
std::optional<std::string_view> numeric_core(std::string_view t) {
  while (!t.empty() && is_blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_blank(t.back())) t.remove_suffix(1);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "+" fail.
  size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  return t;
}

// Writes the general form and turns the exponent into the "E+20" style.
std::string general_text(double value, int precision) {
  if (value == 0) return "0";  // also for minus zero
  char buf[64];
  // The general form drops trailing zeros and turns to an exponent once it reaches the precision:
  // with 15 digits, 1e14 is written out in full and 1e15 becomes "1E+15".
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

}  // namespace

bool is_numeric(std::string_view text) { return numeric_core(text).has_value(); }

std::optional<double> parse_number(std::string_view text) {
  auto core = numeric_core(text);
  if (!core) return std::nullopt;
  std::string_view t = *core;
  bool negative = false;
  // from_chars takes no leading "+", so the sign comes off here and is applied to the result.
  // front() is valid because the grammar requires a digit.
  if (t.front() == '+' || t.front() == '-') {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  double value = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: tell them apart by the magnitude
    // that the mantissa and exponent describe.
    size_t e = t.find_first_of("eE");
    long exp = 0;
    if (e != std::string_view::npos) {
      std::string_view et = t.substr(e + 1);
      bool eneg = !et.empty() && et.front() == '-';
      if (!et.empty() && (et.front() == '+' || et.front() == '-')) et.remove_prefix(1);
      // The cap keeps a long run of exponent digits from overflowing the sum.
      for (char c : et) exp = std::min(exp * 10 + (c - '0'), 100000L);
      if (eneg) exp = -exp;
    }
    std::string_view mant = t.substr(0, e);
    size_t point = mant.find('.');
    size_t first = mant.find_first_not_of("0.");
    long magnitude = exp;
    if (first != std::string_view::npos) {
      long int_digits = static_cast<long>(point == std::string_view::npos ? mant.size() : point);
      magnitude += int_digits - static_cast<long>(first) - (point != std::string_view::npos && first > point ? 1 : 0);
    }
    // The sign of the estimate decides: "1e400" gives 400 + 1 = 401 and so infinity, "1e-400"
    // gives -399 and so zero.
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string number_text(double value) { return general_text(value, 15); }

// Seven digits hide the noise of widening: 0.1f gives "0.1", not "0.100000001490116".
std::string single_text(float value) { return general_text(static_cast<double>(value), 7); }

std::string int_text(long long value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace library
