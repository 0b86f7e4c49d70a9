#include "library/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace library {

namespace {

struct Token {
  enum Kind { kZero, kHash, kPoint, kLiteral } kind;
  std::string text;  // literals
};

bool is_digit_place(const Token& t) { return t.kind == Token::kZero || t.kind == Token::kHash; }

std::vector<Token> tokenize(const std::string& section) {
  std::vector<Token> tokens;
  bool have_point = false;
  for (size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '0') {
      tokens.push_back({Token::kZero, {}});
    } else if (c == '#') {
      tokens.push_back({Token::kHash, {}});
    } else if (c == '.' && !have_point) {
      tokens.push_back({Token::kPoint, {}});
      have_point = true;
    } else if (c == '\\' && i + 1 < section.size()) {
      tokens.push_back({Token::kLiteral, std::string(1, section[++i])});
    } else if (c == '"') {
      const size_t end = section.find('"', i + 1);
      const size_t stop = end == std::string::npos ? section.size() : end;
      tokens.push_back({Token::kLiteral, section.substr(i + 1, stop - i - 1)});
      i = stop;
    } else {
      tokens.push_back({Token::kLiteral, std::string(1, c)});
    }
  }
  return tokens;
}

// The magnitude rounded half away from zero to `decimals` places, as integer
// digits (no leading zeros) and exactly `decimals` fraction digits.
void rounded_digits(double magnitude, size_t decimals, std::string& int_digits, std::string& frac_digits) {
  int_digits.clear();
  frac_digits.assign(decimals, '0');
  if (magnitude == 0) return;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
  const std::string sci(buf, r.ptr);
  const size_t e_at = sci.find('e');
  const std::string mantissa = sci.substr(0, 1) + sci.substr(2, e_at - 2);  // 15 digits
  const int exponent = std::atoi(sci.c_str() + e_at + 1);
  // Digit k of `mantissa` stands for 10^(exponent - k).
  std::string all;  // integer digits then `decimals` fraction digits, plus one for rounding
  const long first_power = std::max(exponent, 0);
  for (long power = first_power; power >= -static_cast<long>(decimals) - 1; --power) {
    const long k = exponent - power;
    all += (k >= 0 && k < static_cast<long>(mantissa.size())) ? mantissa[static_cast<size_t>(k)] : '0';
  }
  const bool round_up = all.back() >= '5';
  all.pop_back();
  if (round_up) {
    size_t i = all.size();
    while (i > 0 && all[i - 1] == '9') all[--i] = '0';
    if (i == 0) {
      all.insert(all.begin(), '1');
    } else {
      ++all[i - 1];
    }
  }
  const size_t int_len = all.size() - decimals;
  int_digits = all.substr(0, int_len);
  frac_digits = all.substr(int_len);
  const size_t nz = int_digits.find_first_not_of('0');
  int_digits = nz == std::string::npos ? std::string() : int_digits.substr(nz);
}

// The section's text; `nonzero` tells whether the rounded value is not 0.
std::string format_section(double magnitude, const std::vector<Token>& tokens, bool& nonzero) {
  size_t point = tokens.size();
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == Token::kPoint) point = i;
  std::vector<size_t> int_places, frac_places;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (is_digit_place(tokens[i])) (i < point ? int_places : frac_places).push_back(i);

  std::string int_digits, frac_digits;
  rounded_digits(magnitude, frac_places.size(), int_digits, frac_digits);
  nonzero = (int_digits + frac_digits).find_first_not_of('0') != std::string::npos;

  // From the first "0" of the integer places on, every place shows a digit.
  size_t min_digits = 0;
  for (size_t j = 0; j < int_places.size(); ++j)
    if (tokens[int_places[j]].kind == Token::kZero) {
      min_digits = int_places.size() - j;
      break;
    }
  if (int_digits.size() < min_digits) int_digits.insert(0, min_digits - int_digits.size(), '0');
  // Trailing "#" places drop trailing zeros.
  size_t frac_shown = frac_places.size();
  while (frac_shown > 0 && tokens[frac_places[frac_shown - 1]].kind == Token::kHash &&
         frac_digits[frac_shown - 1] == '0')
    --frac_shown;

  const size_t m = int_places.size();
  const size_t excess = int_digits.size() > m ? int_digits.size() - m : 0;
  std::string out;
  size_t int_j = 0, frac_j = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (i == point && m == 0) out += int_digits;  // no integer places: the digits stand before the point
    switch (t.kind) {
      case Token::kLiteral: out += t.text; break;
      case Token::kPoint: out += '.'; break;
      default:
        if (i < point) {
          if (int_j == 0) out += int_digits.substr(0, excess);
          // Place j (of m) takes digit j - (m - shown) of the shown digits.
          const size_t shown = int_digits.size() - excess;
          if (int_j + shown >= m) out += int_digits[excess + int_j + shown - m];
          ++int_j;
        } else {
          if (frac_j < frac_shown) out += frac_digits[frac_j];
          ++frac_j;
        }
    }
  }
  return out;
}

}  // namespace

std::string format_number(double value, const std::string& pattern) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  const size_t split = pattern.find(';');
  const std::string positive = pattern.substr(0, split);
  const std::string negative = split == std::string::npos ? std::string() : pattern.substr(split + 1);
  const double magnitude = std::fabs(value);
  bool nonzero = false;
  std::string text = format_section(magnitude, tokenize(positive), nonzero);
  if (value >= 0 || !nonzero) return text;
  if (!negative.empty()) return format_section(magnitude, tokenize(negative), nonzero);
  return "-" + text;
}

}  // namespace library
