#include "library/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace library {

namespace {

struct Token {
  enum Kind { kZero, kHash, kPoint, kLiteral } kind;
  std::string text;  // literals
};

// A section of a pattern read once: its tokens and where its digit places
// stand.
struct Section {
  std::vector<Token> tokens;
  size_t point = 0;                 // the point's token, or tokens.size()
  std::vector<size_t> int_places;   // tokens of the integer places, in order
  std::vector<size_t> frac_places;  // and of the fraction places
  size_t min_digits = 0;            // from the first "0" integer place on, every place shows a digit
};

bool is_digit_place(const Token& t) { return t.kind == Token::kZero || t.kind == Token::kHash; }

std::vector<Token> tokenize(const std::string& section) {
  std::vector<Token> tokens;
  tokens.reserve(section.size());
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

Section compile(const std::string& text) {
  Section s;
  s.tokens = tokenize(text);
  s.point = s.tokens.size();
  for (size_t i = 0; i < s.tokens.size(); ++i)
    if (s.tokens[i].kind == Token::kPoint) s.point = i;
  for (size_t i = 0; i < s.tokens.size(); ++i)
    if (is_digit_place(s.tokens[i])) (i < s.point ? s.int_places : s.frac_places).push_back(i);
  for (size_t j = 0; j < s.int_places.size(); ++j)
    if (s.tokens[s.int_places[j]].kind == Token::kZero) {
      s.min_digits = s.int_places.size() - j;
      break;
    }
  return s;
}

// A pattern's two sections, the negative one empty when it has none.
struct Pattern {
  Section positive, negative;
  bool has_negative = false;
};

// The same few patterns format every reading, so each is read once. A
// thread's cache is emptied should a program ever use very many.
const Pattern& compiled(const std::string& text) {
  constexpr size_t kMostPatterns = 256;
  thread_local std::unordered_map<std::string, Pattern> cache;
  auto it = cache.find(text);
  if (it != cache.end()) return it->second;
  if (cache.size() >= kMostPatterns) cache.clear();
  Pattern p;
  const size_t split = text.find(';');
  p.positive = compile(text.substr(0, split));
  p.has_negative = split != std::string::npos && split + 1 < text.size();
  if (p.has_negative) p.negative = compile(text.substr(split + 1));
  return cache.emplace(text, std::move(p)).first->second;
}

// The magnitude rounded half away from zero to `decimals` places, as integer
// digits (no leading zeros) and exactly `decimals` fraction digits.
void rounded_digits(double magnitude, size_t decimals, std::string& int_digits, std::string& frac_digits) {
  int_digits.clear();
  frac_digits.assign(decimals, '0');
  if (magnitude == 0) return;
  char sci[64];
  char* sci_end = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 14).ptr;
  const char* e_at = std::find(sci, sci_end, 'e');
  char mantissa[16];  // 15 digits
  size_t mantissa_size = 0;
  mantissa[mantissa_size++] = sci[0];
  for (const char* d = sci + 2; d < e_at && mantissa_size < sizeof mantissa; ++d) mantissa[mantissa_size++] = *d;
  // The exponent stands between the "e" and the end of what to_chars wrote
  // (no terminating null): a sign, then digits.
  const char* exponent_at = e_at + 1;
  if (exponent_at < sci_end && *exponent_at == '+') ++exponent_at;
  int exponent = 0;
  std::from_chars(exponent_at, sci_end, exponent);
  // Digit k of `mantissa` stands for 10^(exponent - k).
  std::string all;  // integer digits then `decimals` fraction digits, plus one for rounding
  const long first_power = std::max(exponent, 0);
  all.reserve(static_cast<size_t>(first_power) + decimals + 3);
  for (long power = first_power; power >= -static_cast<long>(decimals) - 1; --power) {
    const long k = exponent - power;
    all += (k >= 0 && k < static_cast<long>(mantissa_size)) ? mantissa[static_cast<size_t>(k)] : '0';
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
  const size_t nz = all.find_first_not_of('0');
  if (nz < int_len) int_digits.assign(all, nz, int_len - nz);
  frac_digits.assign(all, int_len, decimals);
}

// The section's text; `nonzero` tells whether the rounded value is not 0.
std::string format_section(double magnitude, const Section& section, bool& nonzero) {
  const std::vector<Token>& tokens = section.tokens;
  const std::vector<size_t>& frac_places = section.frac_places;
  std::string int_digits, frac_digits;
  rounded_digits(magnitude, frac_places.size(), int_digits, frac_digits);
  nonzero = !int_digits.empty() || frac_digits.find_first_not_of('0') != std::string::npos;

  if (int_digits.size() < section.min_digits) int_digits.insert(0, section.min_digits - int_digits.size(), '0');
  // Trailing "#" places drop trailing zeros.
  size_t frac_shown = frac_places.size();
  while (frac_shown > 0 && tokens[frac_places[frac_shown - 1]].kind == Token::kHash &&
         frac_digits[frac_shown - 1] == '0')
    --frac_shown;

  const size_t point = section.point;
  const size_t m = section.int_places.size();
  const size_t excess = int_digits.size() > m ? int_digits.size() - m : 0;
  std::string out;
  out.reserve(tokens.size() + int_digits.size() + 8);
  size_t int_j = 0, frac_j = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (i == point && m == 0) out += int_digits;  // no integer places: the digits stand before the point
    switch (t.kind) {
      case Token::kLiteral: out += t.text; break;
      case Token::kPoint: out += '.'; break;
      default:
        if (i < point) {
          if (int_j == 0) out.append(int_digits, 0, excess);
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
  const Pattern& p = compiled(pattern);
  const double magnitude = std::fabs(value);
  bool nonzero = false;
  std::string text = format_section(magnitude, p.positive, nonzero);
  if (value >= 0 || !nonzero) return text;
  if (p.has_negative) return format_section(magnitude, p.negative, nonzero);
  return "-" + text;
}

}  // namespace library
