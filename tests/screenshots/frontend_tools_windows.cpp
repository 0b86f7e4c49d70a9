// The main front end's own small windows: the configuration transfer window
// while it downloads, the data file viewer showing a data file, and the
// noise test's report box after a raw test of the simulated unit.
#include <QCoreApplication>
#include <QEventLoop>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/frm_filezelm.h"
#include "frontend/frm_ostrel.h"
#include "frontend/frm_pp.h"
#include "library/frm_gib.h"
#include "library/gib.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "link/connection.h"
#include "platform/file_dialog.h"
#include "tests/screenshots/camera.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_env.h"

namespace {

using zelm_shots::Camera;

// Read afresh at each call, because every state runs with a temporary home of its own; a value
// kept from an earlier state would point to the wrong folder.
std::string home() { return std::getenv("HOME"); }

void transfer_window(Camera& camera) {
  ostrel::frm_filezelm w;
  w.set_data(home() + "/cfg/bench.zelm", false);
  w.show_modeless();
  // Stopped before `take` runs the pending events, so that the timer cannot fire and the title and
  // text set below stay as given. The link is never connected here.
  w.tmr_start->stop();  // pictured as the download shows it
  w.setWindowTitle("Downloading Configuration");
  w.lb_main->setText(QString::fromStdString("Zelm => " + home() + "/cfg/bench.zelm"));
  camera.take(&w);
  w.unload();
}

void viewer(Camera& camera) {
  std::filesystem::create_directories(home() + "/data");
  const std::string file = home() + "/data/Ostrel.0.csv";
  zelm_test::write_file(file,
                        "# [Put Comments Here]\r\n# Continuous Save\r\n# 2026-12-19 08:00:00\r\n"
                        "\"Time\",\"CH1 lbs\",\"CH2 lbs\",\"CH3 \"\r\n"
                        "0.5,1.2345,-0.0012,0.05\r\n1,1.2346,-0.0011,0.05\r\n1.5,1.2344,-0.0012,0.05\r\n");
  // Answers the viewer's open dialog with the file just written, so no real dialog comes up. The
  // path is captured by value.
  platform::set_file_dialog_hook([file](const platform::FileDialogRequest&) { return file; });
  ostrel::frm_pp w;
  // Returns nothing until the text box has content, so the camera waits for the file to be listed
  // and does not picture an empty viewer.
  camera.take_when_shown([&w]() -> QWidget* { return w.rt_out->toPlainText().isEmpty() ? nullptr : &w; },
                         [&w] { w.unload(); });
  w.show_modal();
  // The hook is global and would otherwise answer the file dialogs of later states.
  platform::set_file_dialog_hook(nullptr);
}

void noise_report(Camera& camera) {
  std::filesystem::create_directories(home() + "/data");
  // Both folders are set before the main form loads, which keeps the data file of the test inside
  // the temporary home.
  library::save_setting("Ostrel", "Directories", "Data Directory", home() + "/data");
  library::save_setting("Ostrel", "Directories", "Configuration Directory", home() + "/data");
  const std::vector<std::string> args{"-nologo"};
  // Only the address is passed, so `args` must live until the command line is reset at the end.
  library::set_command_line_for_test(&args);
  {
    ostrel::frm_ostrel w;
    w.form_load_main();
    // Keeps graphing ticks from coming in between while the noise test runs.
    w.tmr_graphing->stop();
    zelm_test::RealMessageBoxes real;
    // The report box is the modal one; the wait box before it is not.
    camera.take_when_shown(
        []() -> QWidget* {
          QWidget* box = library::message_box_window();
          return box && box->windowModality() != Qt::NonModal ? box : nullptr;
        },
        [] { library::close_message_box(); });
    // Returns only after the camera has closed the modal report, so the data file is closed after
    // the picture.
    w.run_noise_test(0);
    w.close_data_file();
  }
  // Comes after the inner block, so the main window is gone before its link is dropped.
  zlink::disconnect_instrument();
  library::set_command_line_for_test(nullptr);
}

const bool registered = zelm_shots::add_states("frontend", {
                                                               {"frm_filezelm_download", transfer_window},
                                                               {"frm_pp", viewer},
                                                               {"noise_test_report", noise_report},
                                                           });

}  // namespace
