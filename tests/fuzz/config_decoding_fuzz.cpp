// Feeds the configuration lister's decodings a file: the input's lines (at
// line feeds) are decoded twice by the configuration sheet, so that what one
// decoding leaves is read by the next, and once by the logic I/O sheet with
// the pattern count found. A value that is not hex text must end in the
// program's orderly end (its message, then end_program), never in a crash.
// A second decoder given the same file must come to the same sheets: a
// decoding depends on its file and on nothing left elsewhere.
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

void add_cells(std::string& out, const cfglist::Cell* cells, size_t n) {
  for (size_t i = 0; i < n; ++i) out += cells[i].caption + (cells[i].visible ? "\x01" : "\x02");
}

// Everything the decodings gave, as one text to compare.
std::string everything(const cfglist::ConfigDecoder& decoder, const cfglist::PassedOver& passed,
                       const cfglist::IoSheet& io) {
  const cfglist::ConfigSheet& s = decoder.sheet();
  std::string out;
  add_cells(out, s.chn_title.data(), s.chn_title.size());
  add_cells(out, s.chn_value.data(), s.chn_value.size());
  add_cells(out, s.sys_title.data(), s.sys_title.size());
  add_cells(out, s.sys_value.data(), s.sys_value.size());
  add_cells(out, s.cal_title.data(), s.cal_title.size());
  add_cells(out, s.cal_value.data(), s.cal_value.size());
  for (const std::string& h : s.cal_header) out += h + "\x03";
  for (const cfglist::Divider& d : s.cal_divider)
    out += std::to_string(d.beside_column) + std::to_string(d.rows) + std::to_string(d.visible) + "\x03";
  out += s.version + "\x03" + std::to_string(s.default_io_visible) + decoder.firmware().version + "\x03" +
         std::to_string(decoder.pattern_count()) + std::to_string(decoder.no_logic_io()) + "\x03";
  out += std::to_string(passed.count) + "," + std::to_string(passed.first_line) + "," + passed.first_text + "\x03";
  for (const std::string& m : io.modules) out += m + "\x04";
  for (const auto* rows : {&io.input_actions, &io.output_events, &io.patterns, &io.pattern_outputs})
    for (const cfglist::IoRow& row : *rows) {
      out += row.title + (row.visible ? "\x01" : "\x02");
      for (const std::string& c : row.cells) out += c + "\x05";
    }
  return out;
}

// Decodes the lines twice with a new decoder, then the logic I/O; the whole
// result, or "" when the decoding ended the program.
std::string decode_all(const std::vector<std::string>& lines) {
  try {
    cfglist::ConfigDecoder decoder;
    cfglist::PassedOver p = decoder.decode(lines);
    if (p.count < 0 || static_cast<size_t>(p.count) > lines.size()) __builtin_trap();
    p = decoder.decode(lines);
    cfglist::IoSheet sheet = cfglist::decode_io_lines(lines, decoder.pattern_count());
    if (sheet.patterns.size() != static_cast<size_t>(decoder.pattern_count())) __builtin_trap();
    return everything(decoder, p, sheet);
  } catch (const Ended&) {
    return "";
  }
}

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
  if (decode_all(lines) != decode_all(lines)) __builtin_trap();
  return 0;
}
