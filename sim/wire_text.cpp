/*
 * Converts values to and from the text sent on the line. The writers build on one another:
 * float_hex takes the bit pattern of the float and passes it to hex_field, which gets its digits
 * from to_hex and reverses the byte pairs on request. The parsers check the whole text against
 * their grammar before converting it, and report bad input as nullopt. No function keeps state
 * between calls.
 */
#include "sim/wire_text.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>

namespace sim {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim_blanks(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// Skips a run of digits starting at `i`; returns how many there were.
size_t skip_digits(std::string_view t, size_t& i) {
  size_t start = i;
  while (i < t.size() && is_digit(t[i])) ++i;
  return i - start;
}

}  // namespace

std::string to_hex(std::uint64_t value, int digits) {
  std::string out(static_cast<size_t>(digits), '0');
  // Fills from the right, so a value too wide for the field loses its high digits: 0x1234 in 2
  // digits gives "34".
  for (int i = digits - 1; i >= 0; --i) {
    out[static_cast<size_t>(i)] = hex_digits[value & 0xF];
    value >>= 4;
  }
  return out;
}

bool is_unit_id(std::string_view text) {
  return text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

bool is_hex(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::optional<std::uint64_t> parse_hex(std::string_view text) {
  // Sixteen digits fill 64 bits exactly, so the conversion below cannot overflow and its result
  // needs no check.
  if (!is_hex(text) || text.size() > 16) return std::nullopt;
  std::uint64_t v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v, 16);
  return v;
}

std::string swap_hex_bytes(std::string_view hex) {
  std::string out;
  out.reserve(hex.size());
  // Takes pairs from the end. With an odd length the first digit is left over and dropped: "ABC"
  // gives "BC".
  for (size_t i = hex.size(); i >= 2; i -= 2) out.append(hex.substr(i - 2, 2));
  return out;
}

std::string hex_field(std::uint64_t value, int bytes, bool lsb_first) {
  std::string h = to_hex(value, 2 * bytes);
  return lsb_first ? swap_hex_bytes(h) : h;
}

std::string float_hex(float value, bool lsb_first) {
  return hex_field(std::bit_cast<std::uint32_t>(value), 4, lsb_first);
}

std::optional<double> parse_decimal(std::string_view text) {
  std::string_view t = trim_blanks(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = skip_digits(t, i);
  if (i < t.size() && t[i] == '.') {
    ++i;
    digits += skip_digits(t, i);
  }
  // Counts digits on both sides of the point, so "5." and ".5" pass but "." does not. It also
  // ensures that `t` is not empty when t[0] is read below.
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (skip_digits(t, i) == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  // from_chars takes no leading "+".
  std::string_view body = t[0] == '+' ? t.substr(1) : t;
  double v = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  // Well-formed text can still be out of range for a double, such as "1e999".
  if (ec != std::errc() || end != body.data() + body.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string format_fixed(double value, int decimals) {
  char buf[512];  // room for the largest double in fixed notation
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  // Reached when `decimals` asks for more text than the buffer holds.
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string format_shortest(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string escape_bytes(std::string_view text) {
  std::string out;
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and c >> 4 would index outside
    // the digit table.
    auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 32 || c > 126) {
      out += "\\x";
      out += hex_digits[c >> 4];
      out += hex_digits[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace sim
