#pragma once
// The main window of the main front end. Its load handler does the whole
// start-up (settings, folders, the instrument, the command-line
// configuration, the channel displays, the graph, the first CSV file); the
// first tick of `tmr_graphing` then runs the acquisition loop for the rest of
// the program's life: one poll cycle, one yield to the window system, again.
// Every other action that talks to the instrument runs inside that yield and
// first pauses the loop through `set_polling`.
//
// The controls are public members with their design names; the graph, the
// menus and the front-panel actions reach the window's state through the
// public fields below.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/channel_trace.h"
#include "frontend/graph.h"
#include "frontend/main_rules.h"
#include "library/canvas.h"
#include "library/files.h"
#include "library/form.h"
#include "library/shapes.h"
#include "library/text_box.h"

class QAction;
class QMenu;
class QObject;

namespace ostrel {

// The loop's bookkeeping.
struct loop_state_record {
  int16_t test_mouse_presses = 0;  // re-entrancy counters of the Test box
  int16_t test_key_presses = 0;
  int16_t pause_depth = 0;  // polling flags saved on pause_stack
  std::array<bool, 11> pause_stack{};
  int16_t replot_depth = 0;
  int32_t rate_points = 0;  // samples plotted since the rate label was updated
  bool link_failed = false;  // the last EC0 exchange got no reply
  double last_display_ms = 0;  // clock time of the last display update
};

// One entry of the display type box: the command that reads the shown
// values and the name of the type.
struct display_kind_entry {
  std::string command;
  std::string name;
};

class frm_ostrel : public library::Form {
  Q_OBJECT
 public:
  explicit frm_ostrel(QWidget* owner = nullptr);
  ~frm_ostrel() override;

  // ---- Controls --------------------------------------------------------
  QCheckBox* cb_test;
  library::CommandButton* btn_save;
  QCheckBox* cb_halt_saving;
  // Elements 0, 1, 3, 4, 5: there is no element 2 (nullptr).
  std::vector<library::CommandButton*> btn_key;
  library::CommandButton* btn_dump;
  QComboBox* cmb_displayed_type;
  QLabel* lb_points_plotted;
  library::PictureBox* pic;  // the graph box
  // 0..2 upper, 3..5 lower graph limit of channels 1..3.
  std::vector<library::TextBox*> txt_graph_limits;
  library::TextBox* txt_time;
  QLabel* lb_time;
  QLabel* lb_y_axis;
  QLabel* lb_show_limits;
  QLabel* lb_mouse_data;
  QLabel* lb_x_axis;
  QLabel* lb_graph_time_beg;
  QLabel* lb_graph_time_end;
  library::TextBox* txt_label;  // the comment of new CSV files
  QCheckBox* cb_stop_graphing;
  QCheckBox* cb_single_screen;
  QCheckBox* cb_style;
  library::CommandButton* btn_clrscrn;
  QCheckBox* cb_no_erase;
  std::vector<library::PictureBox*> pic_io;  // 0..15, one per IO bit
  std::vector<QLabel*> lb_io;                // "Outputs:", "Matrix:", "Inputs:"
  std::vector<QLabel*> lb_data_title;        // 0..2, one per channel
  std::vector<QLabel*> lb_data_data;
  std::vector<QLabel*> lb_data_unit;
  std::vector<library::Shape*> sh_stat;  // lamp j of channel i at 3i + j
  std::vector<library::TextBox*> txt_var;  // 0..1, hidden
  std::vector<QLabel*> lb_vars;
  QTimer* tmr_graphing;  // 25 ms, single shot: its tick runs the loop

  // ---- Menus -----------------------------------------------------------
  QMenu* mn_file_main;
  QMenu* mn_edit_main;
  QMenu* menu_view_main;
  QMenu* mn_misc_main;
  // The entries by index; separators are entries too ("-").
  std::vector<QAction*> mn_file;    // 12
  std::vector<QAction*> mn_edit;    // 23
  std::vector<QAction*> menu_view;  // 25
  std::vector<QAction*> mn_misc;    // 3

  // ---- State -----------------------------------------------------------
  bool quit_requested = false;
  bool polling = false;
  bool cycle_busy = false;
  bool test_mode = false;
  int32_t time_counter = 0;
  int16_t display_type = 0;
  int32_t override_mask = 0;
  double save_interval_ms = 0;
  bool event_save = false;
  bool logic_io_save = false;
  bool saving = false;
  bool saving_after_row = false;
  bool im2_now = false;
  bool im2_before = false;
  std::string csv_path;
  int16_t csv_file_number = 0;
  int32_t csv_rows = 0;
  double next_save_ms = 0;
  std::array<channel_trace, 3> channels;
  std::array<display_kind_entry, 6> display_kind;
  loop_state_record loop_state;

  // Shared with the graph, its settings and the View menu.
  int16_t x_axis_channel = -1;  // -1 time axis, 0..2 the X channel
  bool controls_updating = false;
  int32_t points_plotted = 0;
  int32_t window_colour = 0;  // 0x00BBGGRR back colour of the window
  bool show_limits = false;
  bool visible_windows = false;

  Graph graph;

  // ---- Start-up, loop and shut-down ------------------------------------
  // The start-up sequence; returns with the loop not yet running.
  void form_load_main();
  void acquisition_loop();
  void wait_cycle_idle();
  void set_polling(int16_t mode);
  void update_caption();
  void adjust_analog_outputs(bool flag);
  // The shut-down sequence; ends the program.
  void shut_down();

  // ---- Poll cycle and channel display ----------------------------------
  void poll_cycle();
  void build_channel_displays();
  void set_limit_box_tab_order();
  void refresh_channels();
  void read_channel_scales();
  void update_menu_enabling();
  bool check_edit_allowed();

  // ---- CSV data saving -------------------------------------------------
  bool open_data_file(bool ask);
  void close_data_file();
  void data_file_failed(const library::FileError& error);
  // The Save button and the Halt Saving box.
  void save_clicked();
  void halt_saving_clicked();

  // ---- Configuration transfer (configuration_transfer.cpp) --------------
  // Downloads (`upload` false) or uploads the configuration; an empty file
  // name makes the window ask for one.
  void transfer_configuration(bool upload, const std::string& file);
  // Downloads into "current.zelm" in the data folder and runs the lister on it.
  void hand_over_to_lister();

  // ---- Front-panel keys, test mode, overrides (front_panel_keys.cpp) ----
  void set_test_mode(bool wanted);
  void connect_front_panel();
  void key_clicked(int element);
  void key_down(int element);
  void key_up(int element);
  void test_box_pressed(bool by_key);
  void io_box_clicked(int index);
  void data_label_pressed(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

  // ---- Menus and the Dumper button (main_menus.cpp) ---------------------
  void connect_menus();
  void file_menu_clicked(int index);
  void edit_title_clicked();
  void edit_menu_clicked(int index);
  void view_extra_clicked(int index);  // "Data Files", "Technical Information", "About"
  void misc_menu_clicked(int index);
  void dump_clicked();
  void channel_dialog_loop(int index);
  void send_message();
  void save_options();

  // ---- Noise test (noise_test.cpp) --------------------------------------
  void run_noise_test(int16_t kind);

 protected:
  void form_load() override;
  bool close_requested() override;

 private:
  void create_controls();
  void create_menus();
  void connect_controls();
  void label_changed();
  void displayed_type_clicked();

  // Start-up steps.
  void check_folders();
  void load_command_line_configuration();
  void demo_step();

  // Poll-cycle steps.
  void link_lost();
  void read_test_mode(const std::string& st0);
  void logic_io_trigger();
  bool write_csv_row(const std::string& seconds, const std::vector<std::string>& parts);
  void show_display(const std::string& seconds, const std::string& st0, const std::string& display,
                    const std::string& dn);
  void show_channel(int i, const std::string& field, const std::string* dn, const std::string& status_field);
  void show_io_boxes();
  std::string io_reply();
  void set_label(QLabel* label, const std::string& text);
  void set_caption(const std::string& text);

  std::optional<int> demo_seconds_;
  double demo_end_ms_ = 0;
  int32_t io_word_ = 0;        // the IO word of this cycle's logic-I/O trigger
  bool io_word_good_ = false;  // the trigger read a good word this cycle
};

}  // namespace ostrel
