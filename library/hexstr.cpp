/*
 * Decodes records of hex digits into text fields under a format string, and converts between hex
 * text, numbers and characters. The decoder asks the format reader for one item at a time; the
 * reader keeps its place in variables the decoder owns, while the decoder moves through the record
 * by the digits each item uses. Two file-wide flags choose the byte order and the wording of one
 * message. Malformed digits or formats are not returned as errors but end the program, so text
 * that may be bad has to be tested before it is converted.
 */
#include "library/hexstr.h"

#include <cmath>
#include <optional>

#include "library/number_text.h"
#include "platform/boxes.h"
#include "platform/end_program.h"

namespace library {

namespace {

// Affects only the items "f", "l", "s" and "h"; the others read their digits in record order.
bool byte_swap = false;
bool older_messages = false;

// Letters whose count repeats the item, and letters whose count is a size.
constexpr std::string_view kRepeating = "flsbx-";
constexpr std::string_view kSized = "ahSB";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of 1 to `max_digits` hex digits; nullopt for anything else.
std::optional<uint32_t> parse_hex(const std::string& text, size_t max_digits) {
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  uint32_t v = 0;
  for (char c : text) {
    int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}

// The message goes to standard error too, as the program ends after it.
[[noreturn]] void fatal(const std::string& message) {
  // Callers use their empty optional right after this call, so it must not return.
  platform::report_failure(message, 0);
  platform::end_program(1);
}

// substr throws when the start lies beyond the end; a record that is too short gives an empty or
// shortened piece here instead.
std::string piece(const std::string& s, size_t from, size_t length) {
  return from < s.size() ? s.substr(from, length) : std::string();
}

}  // namespace

void set_hex_byte_swap(bool swap) { byte_swap = swap; }
void set_older_hex_messages(bool older) { older_messages = older; }
bool hex_byte_swap() { return byte_swap; }

// With swapping on, "12345678" becomes "78563412".
std::string swap_hex32(const std::string& t) {
  if (!byte_swap) return t;
  return piece(t, 6, 2) + piece(t, 4, 2) + piece(t, 2, 2) + piece(t, 0, 2);
}

std::string swap_hex16(const std::string& t) {
  if (!byte_swap) return t;
  return piece(t, 2, 2) + piece(t, 0, 2);
}

// Steps to the next item and returns false at the end of the format. For a repeating letter
// `count` holds the repeats still to come: "s3" returns true three times, with 3, 2 and 1, before
// the scan moves on. The caller must pass the same variables each time and start with position and
// count at 0.
bool next_format_item(const std::string& format, int bit_mask, size_t& position, char& letter, int& count) {
  if (--count > 0 && kRepeating.find(letter) != std::string_view::npos) return true;
  count = 0;
  // `position` is 1-based like the rest of the suite: 0 before the first item.
  while (position < format.size() && format[position] == ' ') ++position;
  if (position >= format.size()) return false;
  letter = format[position];
  while (position + 1 < format.size() && format[position + 1] >= '0' && format[position + 1] <= '9') {
    ++position;
    // The cap keeps a long run of digits from overflowing the int.
    count = std::min(count * 10 + (format[position] - '0'), 1000000);
  }
  ++position;  // now 1-based on the item's last character; the next scan starts after it
  std::string message;
  // A written 0 counts as no number: "s0" reads one item, while "a0" is refused.
  if (count == 0) {
    if (kSized.find(letter) != std::string_view::npos) {
      message = std::string("Need number: format \"") + letter + "\"!";
    } else {
      count = 1;
    }
  }
  const bool known = std::string_view("fhlsbaxS-B").find(letter) != std::string_view::npos;
  if (!known) message = std::string("Unknown format designator:") + letter;
  // Items other than "B" must start on a whole byte, which a mask of 1 stands for. "B3s" is
  // refused because three bits leave the mask at 32; "B3B5s" passes. A negative mask turns the
  // test off.
  if (known && letter != 'B' && bit_mask >= 0 && bit_mask != 1) message = "Bad Bit Mask";
  if (message.empty()) return true;
  fatal(message + "\r\nFORMAT=" + format + "\r\nfrmt_pos=" + int_text(static_cast<long long>(position)) +
        "\r\nfmt_ch=" + letter + "\r\nbit_mask=" + int_text(bit_mask) + "\r\nrepeat_count=" + int_text(count));
}

// Returns the number of fields stored. Fields are overwritten from the first on and the vector
// only grows, so entries past the returned count may be left from an earlier call. Where the
// record ends early, "a" and "S" give short or empty fields, but a number without digits ends the
// program.
int decode_hex_record(const std::string& format, const std::string& hex, std::vector<std::string>& fields) {
  size_t p = 0;  // next digit of the record
  size_t i = 0;  // next field
  int bit_mask = 1;
  int current_byte = 0;
  size_t position = 0;
  char letter = 0;
  int count = 0;
  auto store = [&](std::string field) {
    if (fields.size() <= i) fields.resize(i + 1);
    fields[i++] = std::move(field);
  };
  while (next_format_item(format, bit_mask, position, letter, count)) {
    const size_t n = static_cast<size_t>(count);
    switch (letter) {
      case 'f': store(single_text(hex_to_single(swap_hex32(piece(hex, p, 8))))); p += 8; break;
      case 'l': store(int_text(hex_to_long(swap_hex32(piece(hex, p, 8))))); p += 8; break;
      case 's': store(int_text(hex_to_int(swap_hex16(piece(hex, p, 4))))); p += 4; break;
      case 'b': store(int_text(hex_to_int(piece(hex, p, 2)))); p += 2; break;
      case 'h': store(int_text(hex_to_long(swap_hex16(piece(hex, p, n))))); p += n; break;
      case 'a': store(hex_to_ascii(piece(hex, p, 2 * n), false)); p += 2 * n; break;
      case 'S': store(piece(hex, p, n)); p += n; break;
      case 'B': {
        long long value = 0;
        size_t digits = 0;
        for (size_t bit = 0; bit < n; ++bit) {
          // The mask and current byte outlive the item, so a following "B" goes on within the same
          // byte. Starting from 1, the first halving gives 0, which loads a byte and sets the mask
          // to its top bit.
          bit_mask /= 2;
          if (bit_mask == 0) {
            current_byte = hex_to_int(piece(hex, p + digits, 2));
            digits += 2;
            bit_mask = 128;
          }
          // Held at 2^53, up to which a double represents every whole number exactly.
          value = std::min(2 * value + ((current_byte & bit_mask) ? 1 : 0), 1LL << 53);
        }
        store(int_text(value));
        p += digits;
        break;
      }
      default: p += 2; break;  // "x" and "-" skip a byte
    }
  }
  return static_cast<int>(i);
}

// Builds the value from the sign, exponent and fraction bits: "3F800000" has exponent 127 and
// fraction 0, giving 8388608 * 2^-23 = 1.
float hex_to_single(const std::string& text) {
  // Zero needs its own case, as the leading bit added below would turn it into 2^-127.
  if (text == "00000000") return 0;
  const uint32_t w = static_cast<uint32_t>(hex_to_long(piece(text, 0, 8)));
  // hex_to_long has already refused an empty text, so a first digit exists.
  const double sign = hex_digit(text[0]) > 7 ? -1.0 : 1.0;
  int e = static_cast<int>((w >> 23) & 0xFF);
  // Exponent 255, which IEEE 754 keeps for infinities and NaN, is lowered so that the result is
  // finite.
  if (e == 255) e = 254;
  const double f = static_cast<double>(w & 0x7FFFFF);
  return static_cast<float>(sign * std::ldexp(f + 8388608.0, e - 150));
}

// Takes one to eight digits. Only a full eight can give a negative number: "FFFFFFFF" is -1 but
// "FFFF" is 65535.
int32_t hex_to_long(const std::string& text) {
  std::optional<uint32_t> v = parse_hex(text, 8);
  if (!v) {
    const std::string head = older_messages ? "Bad Long Hex Number:" : "Bad 32-bit Integer Hex Number:";
    fatal(head + "\"" + text + "\"\r\n(Length=" + int_text(static_cast<long long>(text.size())) + ":" +
          text_to_hex(text, static_cast<int>(text.size()), " ") + ")\r\n");
  }
  return static_cast<int32_t>(*v);
}

double hex_to_ulong(const std::string& text) {
  std::optional<uint32_t> v = parse_hex(text, 8);
  if (!v) fatal("Bad Unsigned 32-bit Int Hex Number:\"" + text + "\"");
  return static_cast<double>(*v);
}

// Takes one to four digits; "FFFF" is -1 and "FF" is 255.
int16_t hex_to_int(const std::string& text) {
  std::optional<uint32_t> v = parse_hex(text, 4);
  if (!v) fatal("Bad 16-bit Integer Hex Number:\"" + text + "\"");
  return static_cast<int16_t>(static_cast<uint16_t>(*v));
}

// Without `keep` the text ends at the first unprintable byte: "410042" gives "A", and with `keep`
// "A?B". An odd last digit is ignored.
std::string hex_to_ascii(const std::string& text, bool keep) {
  std::string out;
  for (size_t pos = 0; pos + 1 < text.size(); pos += 2) {
    const int code = static_cast<uint16_t>(hex_to_int(text.substr(pos, 2)));
    if (code >= 32 && code <= 126) {
      out += static_cast<char>(code);
    } else if (keep) {
      out += '?';
    } else {
      break;
    }
  }
  return out;
}

// Keeps the lowest digits when the number is longer than asked, so 0x1234 in two digits is "34",
// and pads with at most 16 zeros when it is shorter.
std::string to_hex(int32_t value, int digits) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string h;
  for (uint32_t u = static_cast<uint32_t>(value); u != 0 || h.empty(); u >>= 4) h.insert(h.begin(), kDigits[u & 15]);
  if (digits <= 0) return {};
  const size_t n = static_cast<size_t>(digits);
  if (h.size() >= n) return h.substr(h.size() - n);
  return std::string(std::min<size_t>(n - h.size(), 16), '0') + h;
}

// The separator goes before each byte, the first included, and bytes past the end read as "00":
// "AB" with count 3 and a blank gives " 41 42 00".
std::string text_to_hex(const std::string& text, int count, const std::string& separator) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i);
    out += separator + (at < text.size() ? to_hex(static_cast<unsigned char>(text[at]), 2) : "00");
  }
  return out;
}

// Length is not tested, so a text that passes can still be too long for the converters.
bool is_hex_text(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (hex_digit(c) < 0) return false;
  return true;
}

}  // namespace library
