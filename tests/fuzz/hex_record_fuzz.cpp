// Feeds decode_hex_record a format and a record: the input up to its first
// line feed is the format, the rest the hex text; an odd first byte sets the
// byte swap. A malformed format or record must end in the program's orderly
// end (its message, then end_program), never in a crash.
#include <cstddef>
#include <cstdint>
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
  return 0;
}
