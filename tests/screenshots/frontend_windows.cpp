// The main window of the main front end, polling the simulated unit: idle,
// while it saves data continuously, and with its menus open.
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/frm_ostrel.h"
#include "library/layout_kit.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "link/connection.h"
#include "tests/screenshots/camera.h"

namespace {

using zelm_shots::Camera;

// Starts the window as the program does and pictures it (or the menu
// `open_menu` opens) once the loop runs; the picture ends the loop.
void main_window(Camera& camera, bool saving, const std::function<QMenu*(ostrel::frm_ostrel&)>& open_menu = {}) {
  // HOME must be set, because a std::string cannot be built from the null pointer that getenv
  // otherwise returns.
  const std::string home = std::getenv("HOME");
  for (const char* folder : {"/data", "/cfg"}) std::filesystem::create_directories(home + folder);
  library::save_setting("Ostrel", "Directories", "Data Directory", home + "/data");
  library::save_setting("Ostrel", "Directories", "Configuration Directory", home + "/cfg");
  const std::vector<std::string> args{"-nologo"};
  // Only the address of args is handed over, so args is declared outside the inner block and the
  // pointer is set back to null before it goes out of scope.
  library::set_command_line_for_test(&args);
  camera.line().unit('A').set_status(1, 0x02);
  camera.line().unit('A').set_own_outputs(0x0081);
  {
    // The inner block destroys the window before the instrument is disconnected and the command
    // line is cleared.
    ostrel::frm_ostrel w;
    bool done = false;
    // A QPointer turns null if the menu is destroyed, so finish never hides a dead menu.
    QPointer<QMenu> menu;
    auto finish = [&] {
      if (menu) menu->hide();
      w.quit_requested = true;
      done = true;
    };
    // The picture is requested before anything is shown. The menu goes in through a lambda because
    // the pointer is still null here and is filled in further down.
    if (open_menu)
      camera.take_when_shown([&]() -> QWidget* { return menu; }, finish);
    else
      camera.take_when_shown(&w, finish);
    w.show_modeless();
    if (open_menu) {
      menu = open_menu(w);
      // popup returns at once, unlike exec, so control goes on to the channel set-up and the event
      // loop below.
      menu->popup(w.mapToGlobal(QPoint(0, library::client_top(&w))));
    }
    // Both flags are set on each channel before the refresh that follows.
    for (ostrel::channel_trace& ch : w.channels) ch.display = ch.plot = true;
    w.refresh_channels();
    w.read_channel_scales();
    if (saving) w.btn_save->click();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    w.close_data_file();
  }
  zlink::disconnect_instrument();
  library::set_command_line_for_test(nullptr);
}

const bool registered = zelm_shots::add_states(
    "frontend", {
                    {"frm_ostrel", [](Camera& c) { main_window(c, false); }},
                    {"frm_ostrel_saving", [](Camera& c) { main_window(c, true); }},
                    {"frm_ostrel_file_menu", [](Camera& c) { main_window(c, false, [](auto& w) { return w.mn_file_main; }); }},
                    {"frm_ostrel_edit_menu", [](Camera& c) { main_window(c, false, [](auto& w) { return w.mn_edit_main; }); }},
                    {"frm_ostrel_view_menu",
                     [](Camera& c) { main_window(c, false, [](auto& w) { return w.menu_view_main; }); }},
                });

}  // namespace
