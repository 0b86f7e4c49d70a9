// The layout of frm_485: the unit rows to the right of the function
// buttons, the column titles above them, the strip chart below them, and
// the chart's scale and sweep.
#include <QApplication>
#include <cmath>

#include "busdeck/frm_485.h"
#include "busdeck/unit_roster.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "library/settings.h"

namespace busdeck {

namespace {

constexpr const char* kSweepKey = "Seconds Per Screen";
constexpr double kDefaultSweepSeconds = 10;
constexpr int kIoBoxes = 16;
constexpr int kIoGroup = 6;

// The sweep length in seconds: the stored number when it is above 0 (and a
// millisecond count of it is finite), else 10.
double sweep_seconds() {
  std::string text = library::get_setting(kSettingsApp, kDeckSection, kSweepKey, "10");
  auto v = library::parse_number(text);
  if (!v || !(*v > 0) || !std::isfinite(*v * 1000)) return kDefaultSweepSeconds;
  return *v;
}

}  // namespace

void frm_485::arrange_controls() {
  const double m = library::layout_margin();
  const std::string roster = unit_roster();
  const size_t n = roster.size();

  const double name_x = library::left(btn_function[0]) + library::width(btn_function[0]) + m;
  const double col_x = name_x + library::width(lb_name[0]) + m;
  const double lamp_width = library::width(sh_status[0]);
  const double pitch = library::width(lb_data[0]) + lamp_width + library::width(lb_unit[0]) + 3 * m;
  const double h = library::height(lb_name[0]);
  const double s = 0.75 * library::height(lb_unit[0]);
  double y = library::top(lb_title[0]) + library::height(lb_title[0]) - h;

  pic->canvas().clear();
  cursor_x_ = -1;
  for (size_t u = 0; u < n; ++u) {
    y += h + m;
    library::set_top(lb_name[u], y);
    library::set_left(lb_name[u], name_x);
    lb_name[u]->setText(QString(QChar(roster[u])));
    for (size_t c = 0; c < 3; ++c) {
      const size_t r = 3 * u + c;
      library::set_top(lb_data[r], y);
      library::set_left(lb_data[r], col_x + static_cast<double>(c) * pitch);
      for (size_t k = 0; k < 3; ++k) {
        library::Shape* lamp = sh_status[3 * r + k];
        library::set_left(lamp, library::left(lb_data[r]) + library::width(lb_data[r]) + m);
        library::set_height(lamp, h / 3);
        library::set_width(lamp, h / 3);
        library::set_top(lamp, y + static_cast<double>(k) * h / 3);
      }
      library::set_top(lb_unit[r], y);
      library::set_left(lb_unit[r], library::left(sh_status[3 * r]) + library::width(sh_status[3 * r]) + m);
    }
    const double io_x = std::nearbyint(library::left(lb_unit[3 * u + 2]) + library::width(lb_unit[3 * u + 2]) + m);
    for (size_t b = 0; b < kIoBoxes; ++b) {
      library::PictureBox* box = pic_io[kIoBoxes * u + b];
      library::set_width(box, s);
      library::set_height(box, s);
      library::set_left(box, io_x + static_cast<double>(b) * s + static_cast<double>(b / kIoGroup) * m);
      library::set_top(box, y + (h - s) / 2);
    }
    library::set_top(lb_eff[u], y);
    library::set_left(lb_eff[u], std::nearbyint(io_x + kIoBoxes * s + 3 * m));
    library::set_top(lb_eff_units[u], y);
    library::set_left(lb_eff_units[u], library::left(lb_eff[u]) + library::width(lb_eff[u]) + m);
  }

  for (size_t i = 0; i < lb_title.size(); ++i) {
    QLabel* title = lb_title[i];
    if (i < 3) {
      library::set_left(title, col_x + static_cast<double>(i) * pitch);
      library::set_width(title, pitch - m);
    } else if (i < 6) {
      library::set_left(title, library::left(pic_io[(i - 3) * kIoGroup]));
      library::set_width(title, (i == 5 ? 4 : 6) * s);
    } else {
      library::set_left(title, library::left(lb_title[5]) + library::width(lb_title[5]) + m);
      library::set_width(title, library::width(lb_eff[0]));
    }
    const double bottom = library::top(title) + library::height(title);
    ln_div[i]->set_points(library::left(title), bottom, library::left(title) + library::width(title), bottom);
  }

  const double inner_height = library::scale_height(this);
  const double inner_width = library::scale_width(this);
  const double chart_top =
      library::top(lb_title[0]) + library::height(lb_title[0]) + static_cast<double>(n) * (h + m) + m;
  library::set_top(pic, chart_top);
  library::set_left(pic, name_x);
  library::set_height(pic, std::max(inner_height - chart_top - m, 15.0));
  library::set_width(pic, std::max(inner_width - library::width(btn_function[0]) - 3 * m, 15.0));
  pic->canvas().set_scale(0, 1, 1, -1);

  library::set_left(lb_hz, m);
  library::set_top(lb_hz, library::top(btn_function[8]) + library::height(btn_function[8]) + m);
  library::set_width(lb_hz, library::width(btn_function[0]));

  sweep_length_ms = sweep_seconds() * 1000;
  sweep_start_ms = library::clock_ms();
  sweep_prev_x = 0;
  pixel_x = 1.0 / std::max(1, pic->contentsRect().width());
  sweep_x = 0;
}

}  // namespace busdeck
