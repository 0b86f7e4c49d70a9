#pragma once
// The logic I/O sheet as data: the input actions and output events of the
// three channels and the system patterns of a configuration file, each word
// written out bit by bit ("1" set, "-" clear, lowest bit first; a pattern's
// cared-for clear bits "0"). The window frm_cfglist_io only shows it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cfglist {

inline constexpr int kInputRowsPerChannel = 11;   // A to K
inline constexpr int kOutputRowsPerChannel = 10;  // A to J

// One row: its title, its cells left to right, and whether it is shown.
struct IoRow {
  std::string title;
  std::vector<std::string> cells;
  bool visible = true;
};

struct IoSheet {
  std::array<std::string, 3> modules;  // from the identity line; "" until it is read
  std::vector<IoRow> input_actions;    // (channel - 1) x 11 + row: inputs, outputs, matrix
  std::vector<IoRow> output_events;    // (channel - 1) x 10 + row: outputs, matrix
  std::vector<IoRow> patterns;         // pattern k: inputs, outputs, matrix
  std::vector<IoRow> pattern_outputs;  // 2k while matched, 2k + 1 while not: outputs, matrix
};

// The bits of `value` under `mask`, from its lowest set bit up while the
// bits stay inside it.
std::string bit_text(int32_t value, int32_t mask);
// A care mask over the match values already shown in `shown`: "-" for a bit
// not cared for, "0" for one that shows "-", else "1".
std::string care_text(int32_t care, int32_t mask, const std::string& shown);

// The sheet for `pattern_count` patterns with every row title and empty cells.
IoSheet empty_io_sheet(int pattern_count);
// The sheet filled from the lines of a file. Lines without a place on the
// sheet (a channel digit outside 1 to 3, a row letter outside its table, a
// pattern at or beyond the count) are passed over.
IoSheet decode_io_lines(const std::vector<std::string>& lines, int pattern_count);

}  // namespace cfglist
