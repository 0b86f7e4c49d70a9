// The main window's File, Edit, View (its last entries) and Misc menus and
// the Dumper button. The View menu's graph entries (0..19) are the graph's.
//
// File and Edit entries are refused while test mode or saving is on; every
// entry that talks to the instrument pauses the loop first and resumes it
// afterwards. The channel and system dialogs are modal windows owned by the
// main window; they answer through the shared variables.

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "dialogs/frm_anachn.h"
#include "dialogs/frm_calc.h"
#include "dialogs/frm_chn.h"
#include "dialogs/frm_fomy.h"
#include "dialogs/frm_io.h"
#include "dialogs/frm_patt.h"
#include "dialogs/frm_pexo.h"
#include "dialogs/frm_ruxe.h"
#include "dialogs/frm_ss.h"
#include "dialogs/frm_wepi.h"
#include "dialogs/shared_state.h"
#include "frontend/frm_ostrel.h"
#include "frontend/frm_pp.h"
#include "library/data_dir.h"
#include "library/gib.h"
#include "library/layout_kit.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "library/wait.h"
#include "link/connection.h"
#include "link/frm_id.h"
#include "link/frm_key.h"
#include "link/frm_memgrab.h"
#include "link/info_ef12.h"
#include "link/modelzelm.h"
#include "link/passwordzelm.h"
#include "platform/boxes.h"
#include "platform/clock.h"

namespace ostrel {

namespace {

const char* const kApp = "Ostrel";

// Menu lengths: entries near the end are told apart by their distance from these.
constexpr int kEditCount = 23;
constexpr int kViewCount = 25;

// A general message box in the fixed-pitch font, as the menus show them.
int tell(const std::string& text, int32_t style = 0) {
  return library::show_message_box(text, "OK", style, "", "Courier New", 0, 8, 36);
}

const char* true_false(bool on) { return on ? "True" : "False"; }

// A dialog of the Edit menu, shown modally with the main window as owner.
template <class Dialog>
void show_dialog(QWidget* owner) {
  Dialog dialog(owner);
  dialog.show_modal();
}

using dialog_opener = void (*)(QWidget*);

// The calibration dialog of each module type.
const std::map<std::string, dialog_opener>& calibration_dialogs() {
  static const std::map<std::string, dialog_opener> table = {
      {"PEXO", show_dialog<dialogs::frm_pexo>}, {"ROMB", show_dialog<dialogs::frm_pexo>},
      {"ROMK", show_dialog<dialogs::frm_pexo>}, {"SOPT", show_dialog<dialogs::frm_pexo>},
      {"PEXT", show_dialog<dialogs::frm_pexo>}, {"RONK", show_dialog<dialogs::frm_pexo>},
      {"RONT", show_dialog<dialogs::frm_pexo>}, {"FOMY", show_dialog<dialogs::frm_fomy>},
      {"WEPI", show_dialog<dialogs::frm_wepi>}, {"CALC", show_dialog<dialogs::frm_calc>},
      {"RUXE", show_dialog<dialogs::frm_ruxe>},
  };
  return table;
}

// Control characters typed into the free-form command would end the line
// early or start another command: they are dropped.
std::string without_control_characters(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u != 127) out += c;
  }
  return out;
}

}  // namespace

// ---- Wiring ---------------------------------------------------------------

void frm_ostrel::connect_menus() {
  for (size_t i = 0; i < mn_file.size(); ++i)
    connect(mn_file[i], &QAction::triggered, this, [this, i] { file_menu_clicked(static_cast<int>(i)); });
  for (size_t i = 0; i < mn_edit.size(); ++i)
    connect(mn_edit[i], &QAction::triggered, this, [this, i] { edit_menu_clicked(static_cast<int>(i)); });
  for (size_t i = 20; i < menu_view.size(); ++i)
    connect(menu_view[i], &QAction::triggered, this, [this, i] { view_extra_clicked(static_cast<int>(i)); });
  for (size_t i = 0; i < mn_misc.size(); ++i)
    connect(mn_misc[i], &QAction::triggered, this, [this, i] { misc_menu_clicked(static_cast<int>(i)); });
  connect(mn_edit_main, &QMenu::aboutToShow, this, &frm_ostrel::edit_title_clicked);
  connect(btn_dump, &QPushButton::clicked, this, &frm_ostrel::dump_clicked);
  library::set_tool_tip(btn_dump, "Dump memory of the Zelm to disk");
  mn_file[6]->setCheckable(true);
  mn_edit[14]->setCheckable(true);
  mn_edit[16]->setCheckable(true);
}

// ---- File -----------------------------------------------------------------

void frm_ostrel::file_menu_clicked(int index) {
  if (check_edit_allowed()) return;
  set_polling(polling_pause);
  setVisible(visible_windows);
  switch (index) {
    case 0:
      transfer_configuration(true, "");
      break;
    case 1:
      transfer_configuration(false, dialogs::current_config_file);
      break;
    case 2:
      transfer_configuration(false, "");
      break;
    case 3:
      hand_over_to_lister();
      break;
    case 5: {
      zlink::frm_key keypad(this);
      keypad.show_modal();
      break;
    }
    case 6:
      visible_windows = !visible_windows;
      library::save_setting(kApp, "Other", "Visible Windows", true_false(visible_windows));
      mn_file[6]->setChecked(!visible_windows);
      break;
    case 7: {
      zlink::frm_id chooser(this);
      chooser.show_modal();
      read_channel_scales();
      controls_updating = true;
      graph.layout_main_window();
      controls_updating = false;
      graph.reset_graph(true, true);
      break;
    }
    case 9:
      save_options();
      break;
    case 11:
      // The shut-down ends the program.
      setVisible(true);
      shut_down();
      return;
    default:
      break;
  }
  open_data_file(false);
  setVisible(true);
  set_polling(polling_resume);
}

// The Save Options dialog governs the CSV saving: it starts from the keys
// the saving reads and writes them back, so the next data file takes the new
// mode. The graph file then moves into the data-save folder.
void frm_ostrel::save_options() {
  int32_t lo = 1, hi = 0;  // no range
  library::save_data_options(library::get_setting(kApp, "Directories", "Data Directory", ""),
                             std::to_string(library::long_setting(kApp, "Settings", "Save Rate", 0, lo, hi)),
                             library::bool_setting(kApp, "Settings", "Event Save", false),
                             library::bool_setting(kApp, "Settings", "Specify File Name", false),
                             library::bool_setting(kApp, "Settings", "Logic I/O Save", false),
                             library::get_setting(kApp, "Directories", "Data Base Name", "Ostrel"));
  library::show_save_options(true, true, true, true);
  library::save_setting(kApp, "Settings", "Event Save", true_false(library::event_save_enabled()));
  library::save_setting(kApp, "Settings", "Logic I/O Save", true_false(library::logic_io_save_enabled()));
  library::save_setting(kApp, "Settings", "Specify File Name", true_false(library::specify_file_name_enabled()));
  library::save_setting(kApp, "Settings", "Save Rate", std::to_string(std::lround(library::save_rate())));
  library::save_setting(kApp, "Directories", "Data Directory", library::data_save_dir());
  library::save_setting(kApp, "Directories", "Data Base Name", library::save_basename());
  graph.create_graph_file(library::data_save_dir());
  points_plotted = 0;
}

// ---- Edit -----------------------------------------------------------------

// A click on the menu title: while editing is refused the menu closes and the
// "Unable to Edit" box follows once it has gone.
void frm_ostrel::edit_title_clicked() {
  if (!test_mode && !saving) return;
  QTimer::singleShot(0, mn_edit_main, &QMenu::close);
  QTimer::singleShot(0, this, [this] { check_edit_allowed(); });
}

void frm_ostrel::edit_menu_clicked(int index) {
  if (check_edit_allowed()) return;
  set_polling(polling_pause);
  platform::do_events();
  zlink::send_expect_ok("T0", 0.2f);
  setVisible(visible_windows);
  const int from_end = kEditCount - index;
  if (index <= 10) {
    channel_dialog_loop(index);
  } else if (from_end == 11) {
    show_dialog<dialogs::frm_patt>(this);
    dialogs::config_modified = true;
  } else if (from_end == 9) {
    show_limits = !show_limits;
    mn_edit[static_cast<size_t>(index)]->setChecked(show_limits);
    lb_show_limits->setVisible(show_limits);
    library::save_setting(kApp, "Graphing Settings", "Show Limits", true_false(show_limits));
  } else if (from_end == 7) {
    zlink::toggle_edit_lock();
    mn_edit[static_cast<size_t>(index)]->setChecked(!zlink::edit_menus_unlocked());
  } else if (from_end == 6) {
    zlink::change_password();
  } else if (from_end == 4) {
    adjust_analog_outputs(true);
  } else if (from_end == 3) {
    show_dialog<dialogs::frm_anachn>(this);
    adjust_analog_outputs(dialogs::analog_adjust_pending);
  } else if (from_end == 1) {
    show_dialog<dialogs::frm_ss>(this);
    dialogs::config_modified = true;
  }
  setVisible(true);
  refresh_channels();
  graph.reset_graph(true, false);
  set_polling(polling_resume);
}

// The channel dialogs of one group (settings 0..2, calibration 4..6, logic
// I/O 8..10), one after the other while "&Next Channel" closes them. CH3 is
// followed by CH1 of the same group; a channel without a module is skipped,
// and three skips in a row (no channel has one) end the loop.
void frm_ostrel::channel_dialog_loop(int index) {
  int i = index;
  int skips = 0;
  do {
    const int16_t n = static_cast<int16_t>((i & 3) + 1);
    dialogs::next_channel_requested = 0;
    zlink::select_channel(n);
    const std::string type = zlink::current_module_type();
    if (type == "NONE") {
      dialogs::next_channel_requested = 1;
      if (++skips >= 3) break;
    } else {
      skips = 0;
      if (i <= 2) {
        show_dialog<dialogs::frm_chn>(this);
      } else if (i <= 6) {
        auto opener = calibration_dialogs().find(type);
        if (opener != calibration_dialogs().end()) {
          opener->second(this);
        } else {
          tell("Unknown Channel Type:" + type, 16);
        }
      } else {
        show_dialog<dialogs::frm_io>(this);
      }
    }
    if (dialogs::next_channel_requested == 1) {
      i = (i + 1) % 12;
      if ((i & 3) == 3) i -= 3;
    }
  } while (dialogs::next_channel_requested != 0);
  dialogs::next_channel_requested = 0;
  setVisible(true);
  dialogs::config_modified = true;
  read_channel_scales();
  adjust_analog_outputs(dialogs::analog_adjust_pending);
}

// ---- View: data files, technical information, About -----------------------

void frm_ostrel::view_extra_clicked(int index) {
  const int from_end = kViewCount - index;
  if (from_end == 4) {
    // Closing the running recording would end it while the Save button
    // still shows it running.
    if (cb_halt_saving->isEnabled()) {
      library::show_wait_box("Unable to Edit", "Stop saving to disk", "");
      return;
    }
    set_polling(polling_save_and_pause);
    close_data_file();
    frm_pp viewer(this);
    viewer.show_modal();
    open_data_file(false);
    set_polling(polling_restore);
  } else if (from_end == 3) {
    set_polling(polling_save_and_pause);
    tell(zlink::technical_info_text());
    set_polling(polling_restore);
  } else if (from_end == 1) {
    library::show_message_box("Ostrel\r\nModel Zelm Series Windows Interface Software\r\nVersion " +
                                  library::version_text() + "\r\n" + library::suite_version().copyright,
                              "OK", 0x1000000 | 0x2000000, "About", "Arial", 0, 8, 36);
  }
}

// ---- Misc and the Dumper ----------------------------------------------------

void frm_ostrel::misc_menu_clicked(int index) {
  // A hidden Misc menu keeps its shortcuts from acting.
  if (!mn_misc_main->menuAction()->isVisible()) return;
  if (index == 0 || index == 1) run_noise_test(static_cast<int16_t>(index));
  if (index == 2) send_message();
}

void frm_ostrel::send_message() {
  set_polling(polling_pause);
  set_content_enabled(false);
  for (;;) {
    const std::string text =
        without_control_characters(platform::input_box("Enter the Message to send to the Zelm Series", ""));
    if (text.empty()) break;
    const std::string reply = zlink::query(text, 0.2f);
    tell("Sent:" + text + "\r\n" + "Recieved:" + reply);
  }
  set_content_enabled(true);
  set_polling(polling_resume);
}

void frm_ostrel::dump_clicked() {
  set_polling(polling_pause);
  set_test_mode(false);
  {
    zlink::frm_memgrab dump(this);
    dump.hide();
    dump.show_modal();
  }
  set_polling(polling_resume);
  refresh_channels();
  graph.reset_graph(true, true);
}

}  // namespace ostrel
