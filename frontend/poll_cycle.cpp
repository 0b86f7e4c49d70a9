// One turn of the acquisition loop, and the channel displays it fills.
//
// Every reply is checked for its form before it is used: an EC0, ST0,
// display, IO, "T?" or CK reply of another form (a late reply to another
// command, a line changed on the way) counts as a failed read (traced), and
// what it would have changed stays as it was, so a garbled reply is never
// saved or shown and never ends the program in the middle of a recording.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <type_traits>

#include "frontend/frm_ostrel.h"
#include "frontend/main_rules.h"
#include "library/colour.h"
#include "library/files.h"
#include "library/gib.h"
#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "library/settings.h"
#include "library/text_values.h"
#include "library/wait.h"
#include "link/command_set.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/passwordzelm.h"
#include "link/reply_form.h"

namespace ostrel {

namespace {

constexpr float kTimeOut = 0.2f;
constexpr double kDisplayEveryMs = 250;
constexpr int32_t kIm2 = 0x80;  // internal matrix 2 of the IO word

std::string query(const std::string& command) { return zlink::query(command, kTimeOut); }

// A reply of another form is traced, and the link told: it may be a late
// reply to an earlier command, with this command's reply still to come.
void trace_bad(const std::string& what, const std::string& reply) {
  library::debug_trace("ostrel: malformed " + what + " reply \"" + reply + "\"", false);
  zlink::reject_reply();
}

// Element n of a control array, made when missing from element 0: its size,
// font and border, as the elements of an array are made from its first one.
template <class Control>
Control* array_element(QWidget* owner, std::vector<Control*>& array, size_t n) {
  const bool fresh = n >= array.size() || !array[n];
  Control* control = library::show_item(owner, array, n);
  if (fresh && n > 0) {
    library::copy_size(control, array[0]);
    control->setFont(array[0]->font());
    if constexpr (std::is_same_v<Control, library::PictureBox>)
      control->set_border(array[0]->frameShape() == QFrame::Box);
  }
  return control;
}

}  // namespace

void frm_ostrel::set_label(QLabel* label, const std::string& text) {
  QString caption = QString::fromLatin1(text);
  if (label->text() != caption) label->setText(caption);
}

void frm_ostrel::poll_cycle() {
  const double t = library::clock_ms();
  zlink::set_link_error("");
  const std::string reply = query("EC0");
  if (reply.empty()) {
    link_lost();
    return;
  }
  if (!zlink::is_current_data_reply(reply)) {
    trace_bad("EC0", reply);
    return;
  }
  if (loop_state.link_failed) {
    update_caption();
    library::set_back_colour(this, library::bgr_colour(window_colour));
    loop_state.link_failed = false;
  }
  io_word_good_ = false;
  if (logic_io_save) logic_io_trigger();

  const bool display_due = t - loop_state.last_display_ms > kDisplayEveryMs;
  std::string st0, display, dn;
  if (display_due) {
    st0 = query("ST0");
    if (display_type == 0) {
      size_t comma = reply.find(',');
      display = comma == std::string::npos ? "" : reply.substr(comma + 1);
    } else {
      display = query(display_kind[static_cast<size_t>(display_type)].command);
    }
    if (display_type == 5) dn = query("DN0");
    if (!zlink::is_status_reply(st0)) {
      trace_bad("ST0", st0);
      st0.clear();
    }
    read_test_mode(st0);
    cb_test->setChecked(test_mode);
    btn_key[0]->setEnabled(!test_mode);
    btn_key[1]->setEnabled(!test_mode);
    update_menu_enabling();
  }

  const std::vector<std::string> parts = split_fields(reply, 4);
  if (parts.size() < 4) return;
  const std::optional<int32_t> counter = counter_of(parts[0]);
  if (!counter) {
    trace_bad("EC0", reply);
    return;
  }
  time_counter = *counter;
  const std::string seconds = seconds_text(time_counter, zlink::tick_rate());
  const bool row_saved = write_csv_row(seconds, parts);

  if (display_due) {
    if (x_axis_channel == -1) set_label(lb_x_axis, seconds);
    const auto fields = zlink::reading_fields(display, 3);
    const auto dn_fields = display_type == 5 ? zlink::reading_fields(dn, 3) : std::vector<std::string>{};
    if (!fields) trace_bad(display_kind[static_cast<size_t>(display_type)].command, display);
    if (!dn_fields) trace_bad("DN0", dn);
    if (!fields || !dn_fields || st0.empty()) return;
    const std::vector<std::string> status = split_fields(st0, 3);
    for (int i = 0; i < 3; ++i) {
      if (!channels[static_cast<size_t>(i)].display) continue;
      const std::string* low = dn_fields->size() > static_cast<size_t>(i) ? &(*dn_fields)[static_cast<size_t>(i)] : nullptr;
      show_channel(i, (*fields)[static_cast<size_t>(i)], low, status[static_cast<size_t>(i)]);
    }
    show_io_boxes();
    double elapsed = t - loop_state.last_display_ms;
    long rate = static_cast<long>(loop_state.rate_points * 1000.0 / elapsed);
    set_label(lb_points_plotted, "Points plotted:" + std::to_string(points_plotted) + " -- " + std::to_string(rate) +
                                     "Hz");
    update_caption();
    loop_state.last_display_ms = t;
    loop_state.rate_points = 0;
  }
  graph.plot_sample(time_counter, {parts[1], parts[2], parts[3]}, row_saved);
}

// The test state from "T?" on firmware that has it, else from the low digit
// of each ST0 status byte; a reply of another form (an ST0 that failed its
// check is "") leaves the state as it was.
void frm_ostrel::read_test_mode(const std::string& st0) {
  if (zlink::version_above(zlink::instrument_version(), zlink::gate::test_mode_query)) {
    const std::string test = query("T?");
    if (zlink::is_test_reply(test))
      test_mode = test != "0";
    else
      trace_bad("T?", test);
  } else if (!st0.empty()) {
    test_mode = st0[1] != '0' || st0[4] != '0' || st0[7] != '0';
  }
}

// No reply to "EC0": the first time the caption says so and the labels show
// "?"; afterwards the window flashes red at the cycle rate.
void frm_ostrel::link_lost() {
  if (!loop_state.link_failed) {
    set_caption(std::string("Unable to Communicate with ") + "Model Zelm" + " -- Retrying...");
    loop_state.link_failed = true;
    for (QLabel* label : lb_data_data) set_label(label, "?");
    return;
  }
  const QColor red = library::bgr_colour(kRed);
  library::set_back_colour(this, library::back_colour(this) == red ? library::bgr_colour(window_colour) : red);
}

std::string frm_ostrel::io_reply() {
  if (zlink::version_above(zlink::instrument_version(), zlink::gate::io_poll)) return query("IO");
  return "0000";
}

// Internal matrix 2 drives the saving in the logic-I/O modes. A malformed
// IO reply keeps the bit's history and the saving flag as they were.
void frm_ostrel::logic_io_trigger() {
  const std::string io = io_reply();
  const std::optional<int32_t> word = io_word_of(io);
  if (!word) {
    trace_bad("IO", io);
    return;
  }
  io_word_ = *word;
  io_word_good_ = true;
  im2_before = im2_now;
  im2_now = (*word & kIm2) != 0;
  if (event_save) {
    saving_after_row = false;
    saving = im2_now && !im2_before;
    return;
  }
  saving = im2_now;
  if (!im2_before) {
    close_data_file();
    open_data_file(false);
  }
  saving_after_row = saving;
}

// The CSV row of this cycle, paced by the save rate unless one row was
// asked for; true when a row was written.
bool frm_ostrel::write_csv_row(const std::string& seconds, const std::vector<std::string>& parts) {
  const double t2 = library::clock_ms();
  if (!saving) {
    next_save_ms = t2;
    return false;
  }
  // A save rate of 0 (or less) writes a row every cycle, however fast.
  if (!event_save && save_interval_ms > 0) {
    if (next_save_ms >= t2) return false;
    next_save_ms += save_interval_ms;
    if (next_save_ms < t2) next_save_ms = t2 + save_interval_ms;
  }
  if (csv_file_number != 0) {
    const std::string row = seconds + "," + parts[1] + "," + parts[2] + "," + parts[3];
    library::FileError error;
    if (!library::print_data_line(csv_file_number, row, true, error)) {
      data_file_failed(error);
      return false;
    }
  }
  ++csv_rows;
  saving = saving_after_row;
  return true;
}

void frm_ostrel::show_channel(int i, const std::string& field, const std::string* dn,
                              const std::string& status_field) {
  channel_trace& ch = channels[static_cast<size_t>(i)];
  const std::optional<int32_t> status = status_byte(status_field);
  if (!status) trace_bad("ST0", status_field);
  const std::string text =
      channel_text(field, dn, status.value_or(0), display_type, ch.resolution, ch.number_format, ch.last_shown_value);
  set_label(lb_data_data[static_cast<size_t>(i)], text);
  if (!status) return;  // the lamps keep what they showed
  for (int j = 0; j < 3; ++j) {
    library::Shape* lamp = sh_stat[static_cast<size_t>(3 * i + j)];
    const int32_t colour = lamp_colour(*status, j);
    if (lamp->fill_colour() != colour) lamp->set_fill_colour(colour);
  }
}

void frm_ostrel::show_io_boxes() {
  std::optional<int32_t> word;
  if (logic_io_save) {
    if (io_word_good_) word = io_word_;
  } else {
    const std::string io = io_reply();
    word = io_word_of(io);
    if (!word) trace_bad("IO", io);
  }
  if (!word) return;  // the boxes keep what they showed
  const QColor background = palette().color(QPalette::Base);
  for (int n = 0; n < 16; ++n) {
    switch (io_box_state(*word, override_mask, n)) {
      case io_box::background:
        library::set_back_colour(pic_io[static_cast<size_t>(n)], background);
        break;
      case io_box::red:
        library::set_back_colour(pic_io[static_cast<size_t>(n)], library::bgr_colour(kRed));
        break;
      case io_box::magenta:
        library::set_back_colour(pic_io[static_cast<size_t>(n)], library::bgr_colour(kMagenta));
        break;
    }
  }
}

void frm_ostrel::build_channel_displays() {
  set_polling(polling_pause);
  for (size_t n = 0; n <= 8; ++n) array_element(this, sh_stat, n);
  for (size_t n = 0; n <= 5; ++n) array_element(this, txt_graph_limits, n);
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    const size_t k = static_cast<size_t>(i);
    QLabel* title = array_element(this, lb_data_title, k);
    QLabel* data = array_element(this, lb_data_data, k);
    QLabel* unit = array_element(this, lb_data_unit, k);
    for (QLabel* label : {title, data, unit}) library::set_font(label, "Arial", label->font().pointSizeF(), library::font_bold);
    library::set_tool_tip(data, "Data for CH" + n + ".  Ctrl+Mousebutton changes background color" +
                                    ".  Alt+Mousebutton changes foreground color");
    title->setText(QString::fromLatin1("CH" + n));
    library::TextBox* upper = txt_graph_limits[k];
    library::TextBox* lower = txt_graph_limits[k + 3];
    upper->setText(QString::fromLatin1(library::single_text(channels[k].upper_limit)));
    library::set_tool_tip(upper, "Upper Limit of graphing for CH" + n);
    lower->setText(QString::fromLatin1(library::single_text(channels[k].lower_limit)));
    library::set_tool_tip(lower, "Lower Limit of graphing for CH" + n);
  }
  set_limit_box_tab_order();
  for (size_t n = 0; n <= 15; ++n) array_element(this, pic_io, n);
  for (QLabel* label : lb_io) label->show();
  array_element(this, txt_var, 1);
  array_element(this, lb_vars, 1);
  for (size_t n = 0; n < 2; ++n) {
    txt_var[n]->hide();
    lb_vars[n]->hide();
  }
  display_kind = {{{"EC0", "Current"}, {"DX0", "Max"}, {"DN0", "Min"}, {"DH0", "Held"}, {"DT0", "Tare"},
                   {"DX0", "Spread"}}};
  const QSignalBlocker quiet(cmb_displayed_type);
  cmb_displayed_type->clear();
  for (const display_kind_entry& kind : display_kind)
    cmb_displayed_type->addItem(QString::fromLatin1(kind.name + " Data is Displayed"));
  menu_bar()->raise();  // the frame's bar stays above the controls made here
}

// Qt keeps no tab positions, only the focus chain: each box is put right
// after the one before it.
void frm_ostrel::set_limit_box_tab_order() {
  const std::array<int, 6> order = limit_box_tab_order();
  for (size_t n = 1; n < order.size(); ++n)
    QWidget::setTabOrder(txt_graph_limits[static_cast<size_t>(order[n - 1])],
                         txt_graph_limits[static_cast<size_t>(order[n])]);
}

void frm_ostrel::refresh_channels() {
  lb_show_limits->clear();
  lb_show_limits->setVisible(show_limits);
  graph.load_graph_settings();
  std::string limits;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    channel_trace& ch = channels[static_cast<size_t>(i)];
    const std::string type = query("TY" + n);
    if (type != "NONE" && type.size() == 4) {
      ch.present = true;
      ch.units = query("UN" + n);
      limits += n + "H:" + query("HL" + n) + "\r\n" + n + "L:" + query("LL" + n) + "\r\n";
    } else {
      ch.present = ch.plot = ch.display = false;
    }
    for (int entry : {i, i + 4, i + 8}) {
      mn_edit[static_cast<size_t>(entry)]->setEnabled(ch.present);
      mn_edit[static_cast<size_t>(entry)]->setVisible(ch.present);
    }
    const bool shown = ch.display && ch.present;
    lb_data_data[static_cast<size_t>(i)]->setVisible(shown);
    lb_data_title[static_cast<size_t>(i)]->setVisible(shown);
    lb_data_unit[static_cast<size_t>(i)]->setVisible(shown);
    set_label(lb_data_unit[static_cast<size_t>(i)], ch.units);
    for (int j = 0; j < 3; ++j) sh_stat[static_cast<size_t>(3 * i + j)]->setVisible(shown);
    txt_graph_limits[static_cast<size_t>(i)]->setVisible(ch.plot && ch.present);
    txt_graph_limits[static_cast<size_t>(i + 3)]->setVisible(ch.plot && ch.present);
  }
  lb_show_limits->setText(QString::fromLatin1(limits));
  graph.update_axis_labels();
  update_caption();
  graph.apply_colours();
  graph.apply_graph_style();
}

// A full scale that is not a number above 0 leaves the previous channel's
// in use; a CK reply that is not two hex digits keeps the resolution.
void frm_ostrel::read_channel_scales() {
  float full_scale = 0;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    channel_trace& ch = channels[static_cast<size_t>(i)];
    float fs = 0;
    if (library::check_number_text(query("FS" + n), fs, library::rule_above_0, "").empty()) full_scale = fs;
    ch.number_format = library::number_format_pattern(full_scale, 6, false);
    const std::string ck = query("CK" + n);
    const std::optional<int32_t> key_display = status_byte(ck);
    if (!key_display) {
      trace_bad("CK" + n, ck);
      continue;
    }
    ch.resolution = static_cast<float>(zlink::display_resolution(full_scale, static_cast<int16_t>(*key_display / 16), 4));
  }
}

void frm_ostrel::displayed_type_clicked() {
  set_polling(polling_save_and_pause);
  display_type = static_cast<int16_t>(cmb_displayed_type->currentIndex());
  set_polling(polling_restore);
  library::save_setting("Ostrel", "Graphing Settings", "Data Type", std::to_string(display_type));
}

void frm_ostrel::update_menu_enabling() {
  const bool blocked = test_mode || saving;
  const bool unlocked = zlink::edit_menus_unlocked();
  mn_edit_main->menuAction()->setEnabled(!blocked);
  for (library::TextBox* box : txt_var) box->setEnabled(!blocked);
  if (!blocked) mn_edit[19]->setEnabled(unlocked);
  for (size_t entry : {0, 1, 2, 5}) mn_file[entry]->setEnabled(unlocked);
}

bool frm_ostrel::check_edit_allowed() {
  std::string message;
  if (test_mode) message = "Stop running test";
  if (saving) {
    if (!message.empty()) message += " and\r\n";
    message += "Stop saving to disk";
  }
  if (message.empty()) return false;
  library::show_wait_box("Unable to Edit", message, "");
  return true;
}

}  // namespace ostrel
