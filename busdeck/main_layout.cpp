#include "busdeck/main_layout.h"

#include <algorithm>
#include <cmath>

namespace busdeck {

namespace {

constexpr int kIoBoxes = 16;
constexpr int kIoGroup = 6;
constexpr int kTickSteps = 10;

// A control's place as it reads back: on the screen's pixel grid, as the
// controls keep it (the later steps read the placed controls).
double snap(double twips, double pixel) { return pixel > 0 ? std::lround(twips / pixel) * pixel : twips; }

// The status lamps: three squares one above the other, apart by a gap, large
// enough to tell their colours.
constexpr double kLampSize = 105;  // 7 pixels at 96 dpi
constexpr double kLampGap = 30;  // 2 pixels
constexpr double kLampColumn = 3 * kLampSize + 2 * kLampGap;

// A row is as high as its tallest box (or its lamp column); each control
// stands in the middle of the row's height.
double row_height(const layout_input& in) {
  return std::max({in.name_height, in.data_height, in.unit_height, in.eff_height, kLampColumn});
}

unit_layout unit_row(const layout_input& in, double y, double name_x, double col_x, double pitch) {
  auto at = [&in](double left, double top, double width, double height) {
    return twips_rect{snap(left, in.pixel), snap(top, in.pixel), snap(width, in.pixel), snap(height, in.pixel)};
  };
  const double m = in.margin, row = row_height(in);
  auto middle = [&](double height) { return y + (row - height) / 2; };
  const double s = 0.75 * in.unit_height;
  unit_layout u;
  u.name = at(name_x, middle(in.name_height), in.name_width, in.name_height);
  for (size_t c = 0; c < 3; ++c) {
    u.data[c] = at(col_x + static_cast<double>(c) * pitch, middle(in.data_height), in.data_width, in.data_height);
    for (size_t k = 0; k < 3; ++k)
      u.lamps[3 * c + k] = at(u.data[c].right() + m, middle(kLampColumn) + static_cast<double>(k) * (kLampSize + kLampGap),
                              kLampSize, kLampSize);
    u.units[c] = at(u.lamps[3 * c].right() + m, middle(in.unit_height), in.unit_width, in.unit_height);
  }
  const double io_x = std::nearbyint(u.units[2].right() + m);
  for (int b = 0; b < kIoBoxes; ++b)
    u.io[static_cast<size_t>(b)] = at(io_x + b * s + (b / kIoGroup) * m, middle(s), s, s);
  u.eff = at(std::nearbyint(io_x + kIoBoxes * s + 3 * m), middle(in.eff_height), in.eff_width, in.eff_height);
  u.eff_units = at(u.eff.right() + m, middle(in.eff_height), in.unit_width, in.eff_height);
  return u;
}

// Ten steps of a tenth of the height, summed in single precision, with a
// hair of room so that the last mark is not lost to rounding.
std::vector<twips_line> tick_marks(const twips_rect& chart, double m) {
  std::vector<twips_line> ticks;
  const float height = static_cast<float>(chart.height);
  const float step = height / kTickSteps;
  const float last = height * (1 + 1e-6f);
  for (float t = 0; t <= last && step > 0; t += step) {
    const double y = chart.top + t;
    ticks.push_back({chart.left - m, y, chart.left, y});
    ticks.push_back({chart.right() + m, y, chart.right(), y});
  }
  return ticks;
}

}  // namespace

main_layout arrange_layout(const layout_input& in) {
  main_layout out;
  const double m = in.margin;
  if (in.inner_height < in.last_button.bottom()) {
    out.grow_by = in.last_button.bottom() + m - in.inner_height;
    return out;
  }
  const double name_x = in.first_button.right() + m;
  const double col_x = name_x + in.name_width + m;
  const double pitch = in.data_width + in.lamp_width + in.unit_width + 3 * m;
  // Rows one margin apart, the first one margin below the titles.
  const double row_pitch = row_height(in) + m;
  const double s = 0.75 * in.unit_height;
  const double first_row = in.title_top + in.title_height + m;
  for (size_t u = 0; u < in.units; ++u)
    out.rows.push_back(unit_row(in, first_row + static_cast<double>(u) * row_pitch, name_x, col_x, pitch));

  // The I/O titles sit over the first unit's box groups (their lefts do
  // not depend on the unit).
  const unit_layout first = unit_row(in, 0, name_x, col_x, pitch);
  for (size_t i = 0; i < kTitleCount; ++i) {
    twips_rect& t = out.titles[i];
    t.top = in.title_top;
    t.height = in.title_height;
    if (i < 3) {
      t.left = col_x + static_cast<double>(i) * pitch;
      t.width = pitch - m;
    } else if (i < 6) {
      t.left = first.io[(i - 3) * kIoGroup].left;
      t.width = (i == 5 ? 4 : 6) * s;
    } else {
      t.left = out.titles[5].right() + m;
      t.width = in.eff_width;
    }
    t.left = snap(t.left, in.pixel);
    t.width = snap(t.width, in.pixel);
    out.underlines[i] = {t.left, t.bottom(), t.right(), t.bottom()};
  }

  const double chart_top = first_row + static_cast<double>(in.units) * row_pitch;
  auto at = [&in](double left, double top, double width, double height) {
    return twips_rect{snap(left, in.pixel), snap(top, in.pixel), snap(width, in.pixel), snap(height, in.pixel)};
  };
  out.chart = at(name_x, chart_top, std::max(in.inner_width - in.first_button.width - 3 * m, in.pixel),
                 std::max(in.inner_height - chart_top - m, in.pixel));
  out.ticks = tick_marks(out.chart, m);
  out.rate_left = m;
  out.rate_top = in.last_button.bottom() + m;
  return out;
}

}  // namespace busdeck
