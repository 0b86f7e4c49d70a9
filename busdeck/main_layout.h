#pragma once
// Where every control of the main window goes, as a function of twips: the
// unit rows right of the function buttons, the column titles above them,
// the strip chart below them filling the rest of the window, the chart's
// tick marks and the poll-rate label. The window applies the result.

#include <array>
#include <optional>
#include <vector>

namespace busdeck {

struct twips_rect {
  double left = 0, top = 0, width = 0, height = 0;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

struct twips_line {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// What the layout reads: the margin, the unit count, the function buttons,
// the design (or current) sizes of the controls, and the client area.
struct layout_input {
  double margin = 60;
  size_t units = 0;
  twips_rect first_button;   // btn_function(0)
  twips_rect last_button;    // btn_function(8)
  double name_width = 315, name_height = 255;
  double data_width = 1035, data_height = 315;
  double unit_width = 1035, unit_height = 255;
  double lamp_width = 255;   // sh_status(0) as the layout starts
  double eff_width = 1335, eff_height = 315;
  double title_top = 60, title_height = 255;
  double inner_width = 0, inner_height = 0;
  double pixel = 15;         // one pixel in twips: the chart's least size
};

struct unit_layout {
  twips_rect name;
  std::array<twips_rect, 3> data;
  std::array<twips_rect, 9> lamps;  // three per channel, top to bottom
  std::array<twips_rect, 3> units;
  std::array<twips_rect, 16> io;
  twips_rect eff, eff_units;
};

inline constexpr size_t kTitleCount = 7;

struct main_layout {
  // Set when the client area ends above the last function button: the
  // window grows by this much and is laid out again; nothing else is set.
  std::optional<double> grow_by;
  std::vector<unit_layout> rows;
  std::array<twips_rect, kTitleCount> titles;  // only left and width change
  std::array<twips_line, kTitleCount> underlines;
  twips_rect chart;
  std::vector<twips_line> ticks;  // both sides of the chart
  double rate_left = 0, rate_top = 0;
};

main_layout arrange_layout(const layout_input& in);

}  // namespace busdeck
