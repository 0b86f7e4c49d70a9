// Feeds the configuration lister's decodings a file: the input's lines (at
// line feeds) are decoded twice by the configuration sheet, so that what one
// decoding leaves is read by the next, and once by the logic I/O sheet with
// the pattern count found. A value that is not hex text must end in the
// program's orderly end (its message, then end_program), never in a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cfglist/config_sheet.h"
#include "cfglist/io_sheet.h"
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
  std::vector<std::string> lines;
  for (size_t start = 0; start <= input.size();) {
    const size_t end = input.find('\n', start);
    lines.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  try {
    cfglist::ConfigDecoder decoder;
    cfglist::PassedOver p = decoder.decode(lines);
    if (p.count < 0 || static_cast<size_t>(p.count) > lines.size()) __builtin_trap();
    decoder.decode(lines);
    cfglist::IoSheet sheet = cfglist::decode_io_lines(lines, decoder.pattern_count());
    if (sheet.patterns.size() != static_cast<size_t>(decoder.pattern_count())) __builtin_trap();
  } catch (const Ended&) {
  }
  return 0;
}
