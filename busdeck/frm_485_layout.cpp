// The layout of frm_485: the unit rows to the right of the function
// buttons, the column titles above them, the strip chart below them, and
// the chart's scale and sweep.
#include <QApplication>
#include <cmath>

#include "busdeck/frm_485.h"
#include "busdeck/main_layout.h"
#include "busdeck/unit_roster.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "library/settings.h"

namespace busdeck {

namespace {

constexpr const char* kSweepKey = "Seconds Per Screen";
constexpr double kDefaultSweepSeconds = 10;

// The sweep length in seconds: the stored number when it is above 0 (and a
// millisecond count of it is finite), else 10.
double sweep_seconds() {
  std::string text = library::get_setting(kSettingsApp, kDeckSection, kSweepKey, "10");
  auto v = library::parse_number(text);
  // The negated test also turns away NaN, which a plain "at or below 0" test would let through;
  // "0" and "-5" fall back to 10 seconds too.
  if (!v || !(*v > 0) || !std::isfinite(*v * 1000)) return kDefaultSweepSeconds;
  return *v;
}

}  // namespace

// Measures the controls, has arrange_layout work out the positions, then applies them. The first
// control of each array gives the size for its whole kind, so those arrays must not be empty, and
// btn_function needs its nine buttons.
void frm_485::arrange_controls() {
  const std::string roster = unit_roster();
  const size_t n = roster.size();
  auto rect_of = [](const QWidget* w) {
    return twips_rect{library::left(w), library::top(w), library::width(w), library::height(w)};
  };
  layout_input in;
  in.margin = library::layout_margin();
  in.units = n;
  in.first_button = rect_of(btn_function[0]);
  in.last_button = rect_of(btn_function[8]);
  in.name_width = library::width(lb_name[0]);
  in.name_height = library::height(lb_name[0]);
  in.data_width = library::width(lb_data[0]);
  in.data_height = library::height(lb_data[0]);
  in.unit_width = library::width(lb_unit[0]);
  in.unit_height = library::height(lb_unit[0]);
  in.lamp_width = library::width(sh_status[0]);
  in.eff_width = library::width(lb_eff[0]);
  in.eff_height = library::height(lb_eff[0]);
  in.title_top = library::top(lb_title[0]);
  in.title_height = library::height(lb_title[0]);
  in.inner_width = library::scale_width(this);
  in.inner_height = library::scale_height(this);
  in.pixel = library::twips_per_pixel();
  const main_layout out = arrange_layout(in);
  // When more height is needed, this call changes only the height: no control has been moved yet,
  // and the chart and its sweep are left alone.
  if (out.grow_by) {
    library::set_height(this, library::height(this) + *out.grow_by);
    return;
  }

  pic->canvas().clear();
  // The clear took the cursor line with it; a stale position would make erase_cursor wipe a strip
  // out of the new sweep.
  cursor_x_ = -1;
  for (size_t u = 0; u < n; ++u) apply_unit_row(u, roster[u], out.rows[u]);
  for (size_t i = 0; i < lb_title.size() && i < kTitleCount; ++i) {
    library::set_left(lb_title[i], out.titles[i].left);
    library::set_width(lb_title[i], out.titles[i].width);
    const twips_line& l = out.underlines[i];
    ln_div[i]->set_points(l.x1, l.y1, l.x2, l.y2);
  }
  library::set_bounds(pic, out.chart.top, out.chart.left, out.chart.height, out.chart.width);
  // The poll cycle draws in this scale: the sweep goes from x 0 to 1, and a wipe from y 0 to 1
  // covers the full height.
  pic->canvas().set_scale(0, 1, 1, -1);

  // The tick marks go on the window's kept drawing, so repaints keep them.
  canvas().clear();
  for (const twips_line& t : out.ticks) canvas().line(t.x1, t.y1, t.x2, t.y2, Qt::black, 1);

  library::set_left(lb_hz, out.rate_left);
  library::set_top(lb_hz, out.rate_top);
  library::set_width(lb_hz, library::width(btn_function[0]));

  sweep_length_ms = sweep_seconds() * 1000;
  sweep_start_ms = library::clock_ms();
  sweep_prev_x = 0;
  // One pixel in chart units, so it must follow the set_bounds of the chart: 500 pixels give
  // 0.002. The lower limit of 1 prevents a division by zero.
  pixel_x = 1.0 / std::max(1, pic->contentsRect().width());
  sweep_x = 0;
}

// The flat arrays are indexed by unit, then channel, then lamp, and the poll cycle counts the same
// way: channel 2 of unit 1 is row 5, with lamps 15 to 17 taken from row.lamps 6 to 8.
void frm_485::apply_unit_row(size_t u, char id, const unit_layout& row) {
  auto place = [](QWidget* w, const twips_rect& r) {
    library::set_top(w, r.top);
    library::set_left(w, r.left);
  };
  auto place_sized = [](QWidget* w, const twips_rect& r) { library::set_bounds(w, r.top, r.left, r.height, r.width); };
  place(lb_name[u], row.name);
  lb_name[u]->setText(QString(QChar(id)));
  // Without this Qt sends the label no drag or drop events, and label_event could not reorder the
  // units.
  lb_name[u]->setAcceptDrops(true);
  for (size_t c = 0; c < 3; ++c) {
    const size_t r = 3 * u + c;
    place(lb_data[r], row.data[c]);
    for (size_t k = 0; k < 3; ++k) place_sized(sh_status[3 * r + k], row.lamps[3 * c + k]);
    place(lb_unit[r], row.units[c]);
  }
  for (size_t b = 0; b < row.io.size(); ++b) place_sized(pic_io[row.io.size() * u + b], row.io[b]);
  place(lb_eff[u], row.eff);
  place(lb_eff_units[u], row.eff_units);
}

}  // namespace busdeck
