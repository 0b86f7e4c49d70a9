// The main window's start-up, acquisition loop, pause protocol and shut-down.

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <cstdio>

#include "dialogs/shared_state.h"
#include "frontend/frm_ostrel.h"
#include "frontend/main_rules.h"
#include "library/data_dir.h"
#include "library/files.h"
#include "library/folders.h"
#include "library/gib.h"
#include "library/hexstr.h"
#include "library/numbers_dates.h"
#include "library/program_info.h"
#include "library/registration.h"
#include "library/settings.h"
#include "library/splash.h"
#include "library/wait.h"
#include "link/config_file.h"
#include "link/connection.h"
#include "link/passwordzelm.h"
#include "link/szelm.h"
#include "link/technician.h"
#include "platform/boxes.h"
#include "platform/clock.h"
#include "platform/end_program.h"
#include "platform/process.h"

namespace ostrel {

namespace {

const char* const kApp = "Ostrel";
// Counts calls of do_events in wait_cycle_idle, not time.
constexpr int kMaxIdleYields = 100000;

// A general message box as start-up and shut-down show it.
int tell(const std::string& text, const std::string& buttons = "OK") {
  return library::show_message_box(text, buttons, 0, "", "Courier New", 0, 8, 36);
}

// Checks one stored folder: stores the usable one and returns the lines to show.
std::string check_folder(const std::string& key, const std::string& sub_folder, const std::string& name,
                         const std::string& setting_text) {
  std::string stored = library::get_setting(kApp, "Directories", key, "");
  std::string usable = without_trailing_separator(library::writeable_dir(stored, sub_folder));
  // Stripped like the usable path, so that a trailing separator alone does not make the two differ
  // in folder_message.
  stored = without_trailing_separator(stored);
  library::save_setting(kApp, "Directories", key, usable);
  return folder_message(stored, usable, name, setting_text);
}

}  // namespace

void frm_ostrel::form_load() { form_load_main(); }

// The order of the steps matters: folders are settled before the graph file is created, the
// instrument is connected before its version reply is used, and the settings and displays exist
// before the layout reads them.
void frm_ostrel::form_load_main() {
  platform::timeBeginPeriod(1);
  library::show_splash("Ostrel", std::string("Windows Interface Software") + "\r\n" + "for the " + "Model Zelm" +
                           " Series",
                       "device-qel-ostrel", "logo-qel", 0);
  library::register_app_path();
  library::dtdr_init(kApp);
  // Stays set while the controls are filled and laid out, and is cleared just before the graph is
  // reset.
  controls_updating = true;
  quit_requested = false;
  // The stored 0 becomes -1, a time axis; 1 to 3 become the channel indices 0 to 2.
  x_axis_channel = static_cast<int16_t>(library::int_setting(kApp, "Graphing Settings", "X-Y Plot", 0, 0, 3) - 1);
  // Paired with the polling_resume near the end, so that polling stays paused while the window is
  // half built.
  set_polling(polling_pause);
  zlink::tech_new_version_check("qel-ostrel", "Ostrel");
  check_folders();
  // The multi-unit front end starts the program stored here for one unit.
  library::save_setting(kApp, "Deck-bus", "Base-Executable",
                        platform::program_folder() + "/" + platform::program_file_name());
  // Reads the directory that check_folders has just stored, so it must follow that call.
  graph.create_graph_file(library::get_setting(kApp, "Directories", "Data Directory", ""));
  points_plotted = 0;
  dialogs::skip_calibration_prompt = false;
  zlink::enter_tech_code(false);
  zlink::connect_instrument();
  // A '+' in the version reply selects the swapped byte order, so this has to wait for
  // connect_instrument.
  library::set_hex_byte_swap(zlink::version_reply().find('+') != std::string::npos);
  setWindowTitle(QString::fromLatin1(zlink::version_reply() + " Setup"));
  graph.load_graph_settings();
  load_command_line_configuration();
  build_channel_displays();
  connect_front_panel();
  cmb_displayed_type->setCurrentIndex(display_type);
  graph.layout_main_window();
  controls_updating = false;
  graph.reset_graph(true, true);
  open_data_file(false);
  int16_t lo = 1, hi = 0;  // no range
  graph.view_menu_clicked(library::get_int_setting(kApp, "Graphing Settings", "X-Y Plot", 0, lo, hi));
  mn_edit[16]->setCheckable(true);
  // The tick means locked: it is set when the edit menus are not unlocked.
  mn_edit[16]->setChecked(!zlink::edit_menus_unlocked());
  override_mask = 0;
  set_polling(polling_resume);
  demo_seconds_ = demo_seconds(library::command_line());
  // acquisition_loop stops this timer on entry, so it serves for one start and not as a steady
  // tick.
  tmr_graphing->start();
}

void frm_ostrel::check_folders() {
  std::string message = check_folder("Data Directory", "QEL-Ostrel-Data", "Data Directory ",
                                     "Setting Data Directory to ");
  message += check_folder("Configuration Directory", "QEL-Ostrel-Configurations", "Configurations Directory ",
                          "Setting Configurations Directory to ");
  // Both folders' lines share one box, and no box appears when neither has anything to report.
  if (!message.empty()) tell(message);
}

// A configuration file named on the command line programs the instrument,
// unless the edit menus are locked. A file whose upload failed does not
// become the current one, so that a later Save does not overwrite it with
// a configuration that is not the file's.
void frm_ostrel::load_command_line_configuration() {
  std::string file = config_file_argument(library::command_line());
  if (file.empty()) return;
  if (!zlink::edit_menus_unlocked()) {
    tell("The Edit Menus are locked:\r\n\"" + file + "\"\r\nwas not loaded.");
    return;
  }
  std::string upload_error = zlink::upload_configuration(file);
  if (!upload_error.empty()) tell(upload_error);
  // The registry settings are imported even after a failed upload. An import error is shown but
  // does not keep the file from becoming the current one.
  std::string import_error = zlink::import_registry_settings(file);
  if (!import_error.empty()) tell(import_error);
  if (upload_error.empty()) {
    dialogs::current_config_file = file;
    dialogs::config_modified = false;
  } else {
    dialogs::config_modified = true;
  }
}

// Runs until quit_requested is set. The window stays responsive because events are handled after
// each cycle, so handlers run nested inside this loop and steer it through polling and
// quit_requested.
void frm_ostrel::acquisition_loop() {
  tmr_graphing->stop();
  if (demo_seconds_) {
    save_clicked();
    // Set after the Save press, so the time that press takes is not counted; 5 seconds add 5000
    // ms.
    demo_end_ms_ = library::clock_ms() + 1000.0 * *demo_seconds_;
  }
  while (!quit_requested) {
    while (polling && !quit_requested) {
      // Marks the cycle for wait_cycle_idle, which must not return while poll_cycle is still at
      // work.
      cycle_busy = true;
      poll_cycle();
      cycle_busy = false;
      // Called with cycle_busy false, so a wait_cycle_idle reached from its save or close returns
      // at once.
      if (demo_seconds_) demo_step();
      platform::do_events();
    }
    // Paused: nothing to do until an event (the action that paused) acts.
    while (!polling && !quit_requested) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// The demo switch: after its seconds, Save is pressed again, the file and
// its rows are printed, and the window is closed.
void frm_ostrel::demo_step() {
  if (library::clock_ms() < demo_end_ms_) return;
  // Cleared first, so that acquisition_loop does not call this step again once saving and closing
  // have begun.
  demo_seconds_.reset();
  // The path and row count are copied before the second Save press, so what is printed does not
  // depend on what that press does to the members.
  std::string path = csv_path;
  int32_t rows = csv_rows;
  save_clicked();
  std::printf("%s\n%d rows\n", path.c_str(), rows);
  std::fflush(stdout);
  close();
}

// Returns at once when no cycle is running. Otherwise it handles events until the flag clears; the
// 100001st yield shows the box and ends the program.
void frm_ostrel::wait_cycle_idle() {
  int yields = 0;
  while (cycle_busy) {
    platform::do_events();
    if (++yields > kMaxIdleYields) {
      platform::message_box("Unable to halt graphing", platform::kOkOnly, "Ostrel");
      platform::end_program(0);
    }
  }
}

void frm_ostrel::set_polling(int16_t mode) {
  // The pause state lives in the window's members; the protocol object is built afresh for each
  // call. The result of apply decides whether to wait for the running cycle.
  pause_protocol protocol{polling, loop_state.pause_depth, loop_state.pause_stack};
  if (protocol.apply(mode)) wait_cycle_idle();
}

void frm_ostrel::update_caption() {
  std::string program = platform::program_file_name();
  // Drops only the last extension: "a.b.exe" gives "a.b". A name whose only dot comes first is
  // kept whole, as it would otherwise become empty.
  if (size_t dot = program.rfind('.'); dot != std::string::npos && dot > 0) program.erase(dot);
  set_caption(caption_text({program, library::version_text(), zlink::version_reply(), zlink::unit_id(),
                            dialogs::current_config_file, dialogs::config_modified}));
}

void frm_ostrel::set_caption(const std::string& text) {
  // Latin-1 maps every byte to one character, so no byte of the text can fail to decode.
  QString caption = QString::fromLatin1(text);
  if (windowTitle() != caption) setWindowTitle(caption);
}

void frm_ostrel::adjust_analog_outputs(bool flag) {
  if (!flag) return;
  library::show_wait_box("Analog Output Adjustment", "Please wait while the analog outputs are adjusted", "RS");
  // Cleared only once the wait box has returned; with flag false it keeps its value.
  dialogs::analog_adjust_pending = false;
}

bool frm_ostrel::close_requested() {
  shut_down();
  return true;
}

// Polling stops before anything is closed. The configuration is offered for saving while the
// instrument is still connected, and end_program comes last because the window state must be
// stored first.
void frm_ostrel::shut_down() {
  quit_requested = true;
  set_polling(polling_save_and_pause);
  if (!dialogs::current_config_file.empty() && dialogs::config_modified &&
      tell("Would you like to save the configuration?", "Yes|No") == 0)
    transfer_configuration(false, "");
  platform::do_events();
  close_data_file();
  zlink::disconnect_instrument();
  graph.delete_graph_file();
  points_plotted = 0;
  // Minimised is tested first, so a maximised window closed while minimised stores 1, which
  // apply_window_state opens as normal.
  int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
  library::save_setting(kApp, "Settings", "WindowState", std::to_string(state));
  platform::end_program(0);
}

}  // namespace ostrel
