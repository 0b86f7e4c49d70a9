// Feeds decode_hex_record a format and a record: the input up to its first
// line feed is the format, the rest the hex text; an odd first byte sets the
// byte swap. A malformed format or record must end in the program's orderly
// end (its message, then end_program), never in a crash.
//
// The same input also draws a valid format and fields for it, encodes them
// as a record (with the byte swap or without) and decodes that: every field
// must decode to itself, and a valid record never ends the program.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "library/hexstr.h"
#include "platform/boxes.h"
#include "platform/end_program.h"

namespace {
struct Ended {};

bool setup() {
  platform::set_box_responder([](const platform::BoxRequest&) { return platform::BoxAnswer{platform::kOk, {}}; });
  platform::set_exit_hook([](int) { throw Ended{}; });
  return true;
}

// The input's bytes one at a time, 0 once they are used up.
class Draw {
 public:
  Draw(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | byte();
    return w;
  }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

std::string hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Byte pairs reversed, as the unit sends them with the byte swap.
std::string swapped(const std::string& digits, bool swap) {
  if (!swap) return digits;
  std::string out;
  for (size_t i = digits.size(); i >= 2; i -= 2) out += digits.substr(i - 2, 2);
  return out;
}

// A valid format, its record and the fields it must decode to.
struct Record {
  std::string format, hex;
  std::vector<std::string> fields;
};

Record draw_record(Draw& d, bool swap) {
  Record r;
  for (int items = 0; d.more() && items < 40; ++items) {
    const uint8_t kind = d.byte() % 7;
    switch (kind) {
      case 0: {  // l: 32-bit integer
        const uint32_t v = d.word();
        r.format += "l ";
        r.hex += swapped(hex(v, 8), swap);
        r.fields.push_back(std::to_string(static_cast<int32_t>(v)));
        break;
      }
      case 1: {  // s: 16-bit integer
        const auto v = static_cast<uint16_t>(d.word());
        r.format += "s ";
        r.hex += swapped(hex(v, 4), swap);
        r.fields.push_back(std::to_string(static_cast<int16_t>(v)));
        break;
      }
      case 2: {  // b: byte
        const uint8_t v = d.byte();
        r.format += "b";
        r.hex += hex(v, 2);
        r.fields.push_back(std::to_string(v));
        break;
      }
      case 3: {  // x: a skipped byte, no field
        r.format += "x";
        r.hex += hex(d.byte(), 2);
        break;
      }
      case 4: {  // aN: printable characters
        const int n = 1 + d.byte() % 8;
        std::string text;
        for (int i = 0; i < n; ++i) text += static_cast<char>(32 + d.byte() % 95);
        r.format += "a" + std::to_string(n) + " ";
        for (char c : text) r.hex += hex(static_cast<uint8_t>(c), 2);
        r.fields.push_back(text);
        break;
      }
      case 5: {  // SN: hex digits taken as they are
        const int n = 1 + d.byte() % 8;
        std::string text;
        for (int i = 0; i < n; ++i) text += "0123456789ABCDEF"[d.byte() % 16];
        r.format += "S" + std::to_string(n) + " ";
        r.hex += text;
        r.fields.push_back(text);
        break;
      }
      default: {  // Bk B(8-k): one byte in two bit fields, first bit highest
        const int k = 1 + d.byte() % 7;
        const uint8_t v = d.byte();
        r.format += "B" + std::to_string(k) + " B" + std::to_string(8 - k) + " ";
        r.hex += hex(v, 2);
        r.fields.push_back(std::to_string(v >> (8 - k)));
        r.fields.push_back(std::to_string(v & ((1 << (8 - k)) - 1)));
        break;
      }
    }
  }
  return r;
}

void check_round_trip(const uint8_t* data, size_t size) {
  Draw d(data, size);
  const bool swap = d.byte() & 1;
  const Record r = draw_record(d, swap);
  library::set_hex_byte_swap(swap);
  std::vector<std::string> fields;
  int n = -1;
  try {
    n = library::decode_hex_record(r.format, r.hex, fields);
  } catch (const Ended&) {
    __builtin_trap();  // a valid record ended the program
  }
  if (n != static_cast<int>(r.fields.size())) __builtin_trap();
  for (size_t i = 0; i < r.fields.size(); ++i)
    if (fields[i] != r.fields[i]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  (void)ready;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\n');
  const std::string format = input.substr(0, cut);
  const std::string hex = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  library::set_hex_byte_swap(size > 0 && (data[0] & 1));
  std::vector<std::string> fields;
  try {
    const int n = library::decode_hex_record(format, hex, fields);
    if (n < 0 || static_cast<size_t>(n) > fields.size()) __builtin_trap();
  } catch (const Ended&) {
  }
  check_round_trip(data, size);
  return 0;
}
