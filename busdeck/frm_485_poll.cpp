// One poll cycle of frm_485: every unit's readings, shown, plotted and
// saved, its logic I/O and lamps on display ticks, and the efficiency
// figures between units.
#include <QColor>
#include <cmath>

#include "busdeck/channel_table.h"
#include "busdeck/data_row.h"
#include "busdeck/frm_485.h"
#include "busdeck/poll_cycle.h"
#include "busdeck/unit_roster.h"
#include "library/colour.h"
#include "library/files.h"
#include "library/hexstr.h"
#include "library/number_format.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "library/text_values.h"
#include "link/modelzelm.h"
#include "link/reply_form.h"

namespace busdeck {

namespace {

constexpr double kRatePeriodMs = 200;
constexpr double kDisplayPeriodMs = 100;
constexpr size_t kIoBoxes = 16;
constexpr size_t kPlusCal = 7, kMinusCal = 8;

}  // namespace

// Runs in a fixed order: the sweep moves first because plotting needs its new x, then the units
// are read, then the efficiency figures are taken from those readings, and last the finished row
// is saved.
void frm_485::poll_bus_cycle() {
  const double t = library::clock_ms();
  ++rate_cycles_;
  if (crossed_boundary(rate_start_ms_, t, kRatePeriodMs)) {
    lb_hz->setText(QString::fromLatin1(rate_text(rate_cycles_, t - rate_start_ms_).c_str()));
    rate_start_ms_ = t;
    rate_cycles_ = 0;
  }
  // Decided once, so that all units refresh in the same cycle. A unit costs one request in an
  // ordinary cycle and three on a display tick (DC0, IO, ST0).
  const bool display_tick = crossed_boundary(display_tick_ms_, t, kDisplayPeriodMs);
  if (display_tick) display_tick_ms_ = t;
  advance_sweep(t);

  data_row row(library::clock_ms() - save_start_ms);
  bool alarm = false;
  size_t r = 0;
  const std::string roster = unit_roster();
  for (size_t i = 0; i < roster.size(); ++i) {
    const std::string id(1, roster[i]);
    std::string reply = ask_unit("DC0", id);
    // A reply that is not three readings (a late reply to another command
    // or unit, a changed character) is a failed read of this unit: its
    // fields stay empty in the row and its rows keep what they showed.
    auto fields = zlink::link_error().empty() ? zlink::reading_fields(reply, 3) : std::nullopt;
    if (!fields) {
      // The reply is rejected here only when the link itself reported no error, so a failure it
      // already noted is not reported a second time.
      if (zlink::link_error().empty()) {
        library::debug_trace("DC0 of unit " + id + " is not three readings: \"" + reply + "\"", false);
        zlink::reject_reply();
      }
      row.add_skipped_unit();
      // Keeps the table row in step with the unit: if unit 0 fails, unit 1 still starts at row 3.
      r += 3;
    } else {
      for (const std::string& field : *fields) {
        show_reading(r, field, display_tick);
        row.add_field(field);
        ++r;
      }
    }
    if (display_tick) {
      refresh_io(i, id);
      // The call stands left of the || on purpose: the other way round, one alarm would stop the
      // lamps of the later units from being refreshed.
      alarm = refresh_lamps(i, id) || alarm;
    }
  }
  if (show_efficiency) refresh_efficiency(row);

  if (row_due(t)) {
    if (write_data_row(row.text())) {
      // Saving that is not continuous ends with its first written row. The request below is
      // cleared even when the write fails, so it is not tried again in the next cycle.
      saving = continuous_saving;
      ++rows_written;
    }
    row_requested = false;
  }
  // The alarm is gathered on display ticks only; in other cycles it is still false and would
  // wrongly enable the buttons.
  if (display_tick && cal_signal_ == 0) {  // an applied signal keeps its buttons until released
    btn_function[kPlusCal]->setEnabled(!alarm);
    btn_function[kMinusCal]->setEnabled(!alarm);
  }
  sweep_prev_x = sweep_x;
  prev_cycle_ms = t;
}

// Moves sweep_x to time t and wipes the old trace ahead of it, leaving sweep_prev_x as the start
// of this cycle's line segments.
void frm_485::advance_sweep(double t) {
  library::Canvas& chart = pic->canvas();
  const QColor back = library::back_colour(pic);
  const double width_px = std::max(1, pic->contentsRect().width());
  if (prev_cycle_ms == 0) {
    sweep_prev_x = 0;
    prev_cycle_ms = t;
  }
  sweep_x = (t - sweep_start_ms) / sweep_length_ms;
  if (sweep_x > 1) {
    erase_cursor();
    chart.fill_rect(sweep_prev_x + pixel_x, 0, 1, 1, back);
    // The new sweep starts at the previous cycle's time, so no time is lost at the wrap. With a
    // 10000 ms sweep begun at 0, a previous cycle at 9960 and t at 10040, sweep_x goes from 1.004
    // to 0.008.
    sweep_start_ms = prev_cycle_ms;
    sweep_prev_x = 0;
    sweep_x = (t - prev_cycle_ms) / sweep_length_ms;
    chart.fill_rect(0, 0, pixel_x, 1, back);
  }
  // Wipes only once the sweep has reached the next pixel column. At 500 pixels and a previous x of
  // 0.1 that is column 51: 0.1004 rounds to 50 and waits, 0.1026 rounds to 51 and wipes.
  if (std::nearbyint(sweep_x * width_px) >= std::nearbyint((sweep_prev_x + pixel_x) * width_px)) {
    chart.fill_rect(sweep_prev_x + pixel_x, 0, sweep_x, 1, back);
    erase_cursor();
    cursor_x_ = sweep_x + pixel_x;
    chart.line(cursor_x_, 0, cursor_x_, 1, QColor(255, 0, 0), 1);
  }
}

// Cycles faster than one pixel each leave the wipe's start to the right of
// the last cursor: that cursor is wiped on its own, so only one stays.
void frm_485::erase_cursor() {
  if (cursor_x_ < 0) return;
  pic->canvas().fill_rect(cursor_x_ - pixel_x / 2, 0, cursor_x_ + pixel_x, 1, library::back_colour(pic));
  cursor_x_ = -1;
}

// Draws from the row's last_value to the new value, so the caller must store the new one
// afterwards. A row whose last_value is kNoPoint draws nothing yet. The caller also makes sure
// that r is inside the table.
void frm_485::plot(size_t r, float value, bool use_graph_flag) {
  const bus_channel& row = channel_table()[r];
  if ((use_graph_flag && !row.graph) || row.colour_index == 0 || !(row.last_value < kNoPoint)) return;
  const QColor colour = library::bgr_colour(row.colour);
  const float y1 = graph_y(row, value);
  if (points_mode) {
    const double pixel_y = 1.0 / std::max(1, pic->contentsRect().height());
    pic->canvas().fill_rect(sweep_x, y1, sweep_x + pixel_x, y1 + pixel_y, colour);
  } else {
    pic->canvas().line(sweep_prev_x, graph_y(row, row.last_value), sweep_x, y1, colour, 1);
  }
}

// Text changes on display ticks only, but every numeric reading is plotted. A field that is not a
// number leaves last_value alone, so the next number is joined to the last good one.
void frm_485::show_reading(size_t r, const std::string& field, bool display_tick) {
  auto& table = channel_table();
  if (r >= table.size() || r >= lb_data.size()) return;
  bus_channel& row = table[r];
  auto v = library::is_numeric(field) ? library::parse_number(field) : std::nullopt;
  if (!v) {
    if (display_tick) lb_data[r]->setText(QString::fromLatin1(field.c_str()));
    return;
  }
  if (display_tick) {
    float shown = rounded_reading(*v, row.resolution);
    lb_data[r]->setText(QString::fromLatin1(library::format_number(shown, row.format).c_str()));
  }
  const float value = single_of(*v);
  plot(r, value, true);
  row.last_value = value;
}

void frm_485::refresh_io(size_t unit, const std::string& id) {
  std::string reply = ask_unit("IO", id);
  auto word = parse_io_word(reply);
  if (!word) {
    library::debug_trace("IO of unit " + id + " is no hex text: \"" + reply + "\"", false);
    if (zlink::link_error().empty()) zlink::reject_reply();
    return;
  }
  if (pic_io.size() < kIoBoxes * (unit + 1)) return;
  for (size_t b = 0; b < kIoBoxes; ++b) {
    library::PictureBox* box = pic_io[kIoBoxes * unit + b];
    const QColor colour = library::bgr_colour(io_box_colour(*word, static_cast<int>(b)));
    // Recolours only on a change, which spares sixteen needless updates a unit on each display
    // tick.
    if (library::back_colour(box) != colour) library::set_back_colour(box, colour);
  }
}

// Returns whether a status field of this unit raises an alarm. A failed read returns false and
// leaves the lamps as they were, so it does not disable the CAL buttons by itself.
bool frm_485::refresh_lamps(size_t unit, const std::string& id) {
  std::string reply = ask_unit("ST0", id);
  if (!zlink::is_status_reply(reply)) {
    library::debug_trace("ST0 of unit " + id + " is not three hex fields: \"" + reply + "\"", false);
    if (zlink::link_error().empty()) zlink::reject_reply();
    return false;
  }
  std::array<int32_t, 3> status{};
  // The fields are two hex digits at characters 0, 3 and 6; the check above must come first, since
  // substr throws when it starts past the end.
  for (size_t k = 0; k < 3; ++k) status[k] = library::hex_to_long(reply.substr(3 * k, 2));
  bool alarm = false;
  for (size_t k = 0; k < 3; ++k) {
    alarm = alarm || status_alarm(status[k]);
    for (int v = 0; v < 3; ++v) set_lamp(3 * (3 * unit + k) + static_cast<size_t>(v), lamp_colour(status[k], v));
  }
  return alarm;
}

void frm_485::set_lamp(size_t index, int32_t colour) {
  // lamp_colours_ mirrors the fill colours and must be as long as sh_status. A lamp coloured
  // elsewhere without updating it could be skipped here.
  if (index >= sh_status.size() || lamp_colours_[index] == colour) return;
  lamp_colours_[index] = colour;
  sh_status[index]->set_fill_colour(colour);
}

// The efficiency rows follow the channel rows: with two units, figure 0 is row 6. Labels and row
// fields are set in each cycle, not only on display ticks.
void frm_485::refresh_efficiency(data_row& row) {
  auto& table = channel_table();
  const int m = efficiency_count();
  for (int j = 0; j < m; ++j) {
    const efficiency_rows pair = efficiency_pair(j, m);
    const size_t r = static_cast<size_t>(3 * unit_count + j);
    if (r >= table.size() || static_cast<size_t>(pair.numerator) >= table.size()) return;
    const float e = efficiency_figure(table[r].multiplier, table[static_cast<size_t>(pair.numerator)].last_value,
                                      table[static_cast<size_t>(pair.denominator)].last_value);
    const std::string caption = efficiency_text(e);
    lb_eff[static_cast<size_t>(j)]->setText(QString::fromLatin1(caption.c_str()));
    row.add_field(caption);
    // The value is read back from the caption, so the graph matches the label and the file. A
    // caption that is no number stores kNoPoint, which breaks the line there.
    auto v = library::parse_number(caption);
    const float value = v ? single_of(*v) : kNoPoint;
    if (v) plot(r, value, false);
    table[r].last_value = value;
  }
}

}  // namespace busdeck
