#pragma once
// The multi-unit front end's main window, "Deck bus": several Model Zelm
// units on one RS-485 line, each answering to its own ID letter. At load it
// connects the link, reads the roster, drops the units that do not answer,
// builds the channel table and starts polling; the File menu adds and
// deletes units; closing stops polling, closes the link and ends the program.
//
// Polling: the first tick of `tmr_data` (20 ms a unit) starts the poll loop,
// which runs one cycle at a time from the event loop, so the window's
// handlers run between two cycles. A cycle never starts inside another (a
// box shown in a cycle lets timers fire), nor while polling is paused
// (`able_timer`, whose pauses nest), nor while a modal window is open or the
// channel table is being built.

#include <QLabel>
#include <QPoint>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "busdeck/frm_id.h"
#include "busdeck/main_layout.h"
#include "library/canvas.h"
#include "library/files.h"
#include "library/form.h"
#include "library/physical_press.h"
#include "library/shapes.h"

class QAction;
class QKeyEvent;
class QMenu;

namespace busdeck {

class data_row;

class frm_485 : public library::Form, public roster_source {
  Q_OBJECT
 public:
  explicit frm_485(QWidget* owner = nullptr);
  ~frm_485() override;

  // Pauses (false) or resumes (true) polling. After a pause returns no cycle
  // runs, and none begins before the matching resume; pauses nest, so only
  // the outermost resume lets polling go on.
  void able_timer(bool flag);
  bool delete_id() const override { return delete_id_; }
  std::string id_string() const override;

  // Rebuilds the channel table and the unit displays from the roster,
  // asking every unit for its channels; stores the roster.
  void build_channel_table();
  // Places the controls for the roster, sets the chart's scale and restarts
  // its sweep.
  void arrange_controls();
  // One poll cycle over every unit of the roster.
  void poll_bus_cycle();
  int16_t efficiency_count() const;

  // File menu.
  void mn_add_id_click();
  void mn_delete_id_click();
  void mn_points_click();
  void mn_efficiency_click();
  void mn_data_click();

  // Saving: opens a data file (a chosen or the automatic name) and starts
  // real-time or event saving; stops it, deleting a file without rows. The
  // automatic name is the data file stem "." n ".csv" with the first free n.
  // A data file that cannot be written to the end stops saving with a box.
  bool start_saving(bool choose_name);
  // False when the file could not be written to the end (the user was told).
  bool stop_saving();
  std::string data_file_stem() const;
  void data_file_failed(const library::FileError& error);
  // Writes one row to the data file; false when the file lost its name.
  bool write_data_row(const std::string& text);
  // The Save button's rule: a row, a start or a stop.
  void save_button_action();

  // The function buttons: `command` to every unit of the roster in order;
  // a click of buttons 0 to 6; the calibration signal of button 7 or 8
  // applied (press) and released.
  void send_to_all(const std::string& command);
  void function_click(size_t index);
  void cal_press(size_t index);
  void cal_release();
  // The button (7 or 8) whose signal is applied; 0 when none.
  size_t cal_signal() const { return cal_signal_; }

  // A click on a reading or efficiency label: the one-row graph settings
  // of table row `row`, then the label's colour and a rebuild.
  void data_label_click(size_t row);
  // The unit-name label `source` dropped onto `target`: the roster reordered.
  void name_drop(size_t source, size_t target);
  // Stops polling, closes the link and ends the program.
  void shut_down();

  // ---- Window variables ----
  bool polling = false;
  bool lv_graphing_data_flag = false;  // true exactly while a cycle runs
  bool points_mode = false;
  bool show_efficiency = true;
  int16_t unit_count = 0;
  int16_t selected_channel = 0;  // the row the one-row dialog edits
  // Saving (a row is written at the end of a cycle while `saving` or
  // `row_requested`).
  bool saving = false;
  bool continuous_saving = false;
  bool row_requested = false;
  int data_file_number = 0;
  int32_t rows_written = 0;
  double save_start_ms = 0;
  bool event_saving = false;
  std::string data_file_name;
  double save_interval_ms = 0;
  // The chart's sweep, in milliseconds of the clock and chart units.
  double sweep_length_ms = 10000;
  double sweep_start_ms = 0;
  double sweep_x = 0;
  double sweep_prev_x = 0;
  double pixel_x = 0;
  double prev_cycle_ms = 0;

  // ---- Controls ----
  std::vector<library::CommandButton*> btn_function;
  std::vector<QLabel*> lb_title;
  std::vector<library::Line*> ln_div;
  std::vector<QLabel*> lb_name, lb_eff, lb_eff_units;
  std::vector<library::PictureBox*> pic_io;
  std::vector<QLabel*> lb_data, lb_unit;
  std::vector<library::Shape*> sh_status;
  library::PictureBox* pic = nullptr;
  QLabel* lb_hz = nullptr;
  QTimer* tmr_data = nullptr;
  QMenu* mn_file = nullptr;
  QAction* mn_add_id = nullptr;
  QAction* mn_delete_id = nullptr;
  QAction* mn_points = nullptr;
  QAction* mn_efficiency = nullptr;
  QAction* mn_exit = nullptr;
  QAction* mn_data = nullptr;

  // The poll timer's interval per unit of the roster, in milliseconds.
  static constexpr int kMsPerUnit = 20;

  // How many times the poll loop was started (tests: loops never pile up).
  int loops_started() const { return loops_started_; }

 protected:
  void form_load() override;
  bool close_requested() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void make_controls();
  void make_menus();
  void apply_unit_row(size_t u, char id, const unit_layout& row);
  // The chooser, modal; its new ID ("" after Cancel).
  std::string choose_id(bool deleting);

  // Saving.
  std::string column_line() const;
  void open_data_file(bool chosen);
  void start_next_file_on_new_columns();
  bool row_due(double t);

  // Keys and mouse of the function buttons and the labels.
  bool key_event(QKeyEvent* event);
  bool ends_cal_signal(const QWidget* watched, const QEvent* event) const;
  bool label_event(QObject* watched, QEvent* event);
  void colour_row_labels();
  void wire_function_buttons();

  // Polling.
  void tmr_data_timer();
  void next_cycle();
  void wait_for_cycle();

  // The build's steps.
  void load_unit_displays(size_t u);
  void load_row_displays(size_t r);
  void build_channel_row(size_t r, const std::string& id, int c);
  void build_efficiency_row(size_t r, int j, int m);
  void hide_unused_displays(size_t units);

  // The cycle's steps.
  void advance_sweep(double t);
  void erase_cursor();
  void plot(size_t r, float value, bool use_graph_flag);
  void show_reading(size_t r, const std::string& field, bool display_tick);
  void refresh_io(size_t unit, const std::string& id);
  bool refresh_lamps(size_t unit, const std::string& id);
  void set_lamp(size_t index, int32_t colour);
  void refresh_efficiency(data_row& row);

  bool delete_id_ = false;
  // A build of the channel table is under way (a box of the link can be up
  // in its middle): its displays are not all loaded yet, so neither a layout
  // nor a cycle runs over them. The build lays the window out at its end,
  // which takes in any resize meanwhile.
  bool building_ = false;
  int pause_count_ = 0;
  bool loop_running_ = false;
  int loops_started_ = 0;
  QTimer* tmr_cycle_ = nullptr;  // the loop's next cycle, at once
  double cursor_x_ = -1;  // chart x of the sweep cursor; -1 when none is drawn

  // Kept from cycle to cycle.
  int32_t rate_cycles_ = 0;
  double rate_start_ms_ = 0;
  double display_tick_ms_ = 0;
  std::vector<int32_t> lamp_colours_;

  double next_row_ms_ = 0;       // real-time rows: the next row's time
  std::string file_roster_;      // the open file's roster and column line
  std::string file_columns_;
  size_t cal_signal_ = 0;        // button whose signal is applied
  bool cal_busy_ = false;        // a press or release is sending
  bool release_pending_ = false; // a release waits for the press or cycle
  // The keypad keys' presses and releases, told from the X server's
  // release-press repeat pairs.
  library::PhysicalPress keypad_presses_;
  QPoint drag_start_;            // where a press on a name label began
  QWidget* drag_label_ = nullptr;
};

}  // namespace busdeck
