/*
 * Helpers that convert flags, build number patterns, and cut, search, join and rewrite text. They
 * keep no state between calls, and results come back as return values or through reference
 * arguments. Public positions are 1-based while std::string counts from 0, hence the steps of one
 * in the searching, inserting and parsing functions.
 */
#include "library/text_values.h"

#include <QAbstractButton>
#include <cmath>
#include <limits>

namespace library {

void set_check_box_value(int flag, QAbstractButton* box) {
  // A null box is ignored; value_if_checked likewise gives 0 for a null control.
  if (box) box->setChecked(flag != 0);
}

int16_t bool_to_bit(int16_t value) { return value != 0 ? 1 : 0; }
int32_t long_to_bit(int32_t value) { return value != 0 ? 1 : 0; }
// 5 becomes -1 here but 1 in bool_to_bit. With -1 all bits are set, so a bitwise NOT turns true
// into 0.
int16_t normalize_bool(int16_t value) { return value != 0 ? -1 : 0; }

int32_t value_if_checked(const QAbstractButton* control, int32_t value) {
  return control && control->isChecked() ? value : 0;
}

// d is the 1-based start of a cut of significant + 1 characters from the template. For 3 digits, 5
// starts at 20 and gives "0.00", 12.3 starts at 19 and gives "#0.0", and 123 starts at 17 and
// gives "###0".
std::string number_format_pattern(double value, int significant, bool plus) {
  // Nineteen "#" then "0.00000000000": position 20 holds the units digit.
  static const std::string kTemplate = std::string(19, '#') + "0.00000000000";
  const double m = std::fabs(value);
  const int s = significant;
  int d;
  // Written as a negation so that NaN also lands here, before any logarithm is taken.
  if (!(m > 1)) {
    d = 20;
  } else if (m < std::pow(10.0, s - 1)) {
    // The small addition lifts values just below a power of ten, such as 99.99999999, to the next
    // digit count.
    d = 20 - static_cast<int>(std::floor(std::log10(m) + 0.0000001));
  } else {
    d = 20 - s;
  }
  if (d < 1) d = 1;
  // With 1 digit, 0.5 starts at 20 and would give "0."; moving the start to 19 gives "#0".
  if (d + s == 21 && d > 1) --d;  // never end on the point
  const int len = std::max(s + 1, 0);
  std::string p = (d - 1 < static_cast<int>(kTemplate.size())) ? kTemplate.substr(d - 1, len) : "";
  if (!plus) return p;
  // The last character makes way for the sign: "0.00" becomes "+0.0;-0.0".
  std::string shorter = p.empty() ? p : p.substr(0, p.size() - 1);
  return "+" + shorter + ";-" + shorter;
}

int split_text(const std::string& text, const std::string& delimiter, std::vector<std::string>& parts) {
  if (parts.empty()) return 0;
  const size_t upper = parts.size() - 1;
  // With four elements at most three parts are stored: "a,b,c,d" gives "a", "b" and "c,d", and
  // returns 3. Elements after the last stored part keep their old contents.
  const size_t max_parts = upper == 0 ? 1 : upper;
  size_t count = 0;
  size_t pos = 0;
  if (delimiter.empty()) {
    while (count + 1 < max_parts && pos + 1 < text.size()) parts[count++] = text.substr(pos++, 1);
  } else {
    while (count + 1 < max_parts) {
      size_t hit = text.find(delimiter, pos);
      if (hit == std::string::npos) break;
      parts[count++] = text.substr(pos, hit - pos);
      pos = hit + delimiter.size();
    }
  }
  parts[count++] = pos <= text.size() ? text.substr(pos) : std::string();
  return static_cast<int>(count);
}

std::string repeat_text(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

int16_t count_occurrences(const std::string& text, const std::string& searched) {
  if (searched.empty()) return 0;
  int16_t n = 0;
  // Stepping by one character counts overlaps, and the count stops at 32767 so that it cannot
  // overflow.
  for (size_t at = text.find(searched); at != std::string::npos && n < INT16_MAX; at = text.find(searched, at + 1)) ++n;
  return n;
}

int find_nth(const std::string& text, const std::string& searched, int start, int n) {
  if (start < 1) start = 1;
  int last = start - 1;
  int found = 0;
  if (!searched.empty()) {
    size_t from = static_cast<size_t>(start - 1);
    while (from <= text.size()) {
      size_t hit = text.find(searched, from);
      if (hit == std::string::npos) break;
      last = static_cast<int>(hit) + 1;
      // With n <= 0 this never matches, so the loop runs to the last hit. In "abcabc", "bc" is
      // found at 5 both for n = 2 and for n = 0.
      if (++found == n) return last;
      from = hit + 1;
    }
  }
  return n <= 0 ? last : 0;
}

std::string insert_text(const std::string& text, int position, const std::string& insertion) {
  // Tested before the conversion to size_t, where a negative offset would become a huge one and
  // append instead.
  if (position < 1) return insertion + text;
  size_t at = static_cast<size_t>(position - 1);
  if (at >= text.size()) return text + insertion;
  return text.substr(0, at) + insertion + text.substr(at);
}

std::string join_values(const std::string& separator, const std::vector<std::string>& values) {
  std::string out;
  for (const auto& v : values) out += separator + v;
  // An empty separator matches everywhere without advancing, so the loop below would never end.
  // With "," the values "", "a", "", "b" give "a,,b": leading empty values vanish, inner ones
  // stay.
  if (separator.empty()) return out;
  size_t lead = 0;
  while (out.compare(lead, separator.size(), separator) == 0) lead += separator.size();
  return out.substr(lead);
}

std::string replace_text(const std::string& text, const std::string& searched, const std::string& replacement) {
  // An empty search text would be found at the same place forever.
  if (searched.empty()) return text;
  std::string out;
  size_t pos = 0;
  for (size_t hit; (hit = text.find(searched, pos)) != std::string::npos; pos = hit + searched.size())
    out += text.substr(pos, hit - pos) + replacement;
  return out + text.substr(pos);
}

std::string unescape_text(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char e = text[i + 1];
    char c;
    switch (e) {
      case 'n': c = '\n'; break;
      case 'r': c = '\r'; break;
      case 't': c = '\t'; break;
      case '0': c = '\0'; break;
      case 'f': c = '\f'; break;
      case 'b': c = '\b'; break;
      case 'v': c = '\v'; break;
      case '\\': c = '\\'; break;
      // Only the backslash is added here; the next pass handles the following character on its
      // own.
      default: out += text[i]; continue;  // both characters stay
    }
    out += c;
    ++i;
  }
  return out;
}

std::string find_in_list(const std::string& item, const std::string& delimiter, const std::string& list) {
  // Without a delimiter the whole list counts as one element.
  if (delimiter.empty()) return item == list ? item : std::string();
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t end = list.find(delimiter, pos);
    if (end == std::string::npos) end = list.size();
    // Whole elements are compared, so "bc" is not found in "abc,d". An empty item gives "" whether
    // or not it is found.
    if (list.compare(pos, end - pos, item) == 0) return item;
    if (end == list.size()) break;
    pos = end + delimiter.size();
  }
  return {};
}

bool in_fixed_list(const std::string& item, const std::string& list) {
  if (list.empty()) return false;
  // Also keeps the loop below from stepping by 0. In "MonTue", "Tue" is found at offset 3, but
  // "onT" is not, as offset 1 is never tried.
  if (item.empty()) return true;
  for (size_t pos = 0; pos < list.size(); pos += item.size())
    if (list.compare(pos, item.size(), item) == 0) return true;
  return false;
}

bool is_line_break(const std::string& text) { return text == "\r\n" || text == "\n" || text == "\r"; }

std::string radix_text(int32_t& value, int radix) {
  // In 64 bits, -2147483648 can be negated without overflow.
  int64_t v = value;
  value = 0;  // the digits are taken off the caller's variable until it is 0
  if (radix < 2 || radix > 64) return {};
  std::string sign = v < 0 ? "-" : "";
  if (v < 0) v = -v;
  if (v == 0) return "0";
  std::string digits;
  while (v > 0) {
    int d = static_cast<int>(v % radix);
    v /= radix;
    char c = d < 10 ? static_cast<char>('0' + d) : d < 36 ? static_cast<char>('a' + d - 10) : static_cast<char>('A' + d - 36);
    // The lowest digit comes out first, so each goes to the front: 255 in radix 16 yields "f",
    // then "ff".
    digits.insert(digits.begin(), c);
  }
  return sign + digits;
}

std::string channel_letter(int32_t index) { return std::string(1, static_cast<char>('A' + index)); }

int parse_leading_int(const std::string& text, int32_t& value, bool sign_allowed) {
  size_t i = 0;
  bool negative = false;
  if (sign_allowed && !text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    i = 1;
  }
  int64_t v = 0;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Capping at every step keeps v small however long the digit run is. A negative run therefore
  // ends at -2147483647.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), kMax);
  value = static_cast<int32_t>(negative ? -v : v);
  // "-12ab" with a sign allowed gives -12 and position 4. Without digits the value is 0 and the
  // position is 1, or 2 after a sign.
  return static_cast<int>(i) + 1;
}

std::string hex8(int32_t value) {
  static const char* digits = "0123456789ABCDEF";
  uint32_t u = static_cast<uint32_t>(value);
  std::string out(8, '0');
  // Fills from the right, four bits at a time. The unsigned copy shifts in zeros, so -1 gives
  // "FFFFFFFF" and 255 gives "000000FF".
  for (int i = 7; i >= 0; --i, u >>= 4) out[static_cast<size_t>(i)] = digits[u & 15];
  return out;
}

}  // namespace library
