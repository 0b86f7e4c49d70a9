// The common library's windows: the general message box, the wait box, the
// Save Options dialog and the splash screen.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "library/data_dir.h"
#include "library/frm_data_dir.h"
#include "library/frm_gib.h"
#include "library/frm_splash.h"
#include "library/frm_wait.h"
#include "library/gib.h"
#include "library/splash.h"
#include "library/wait.h"
#include "tests/screenshots/camera.h"
#include "tests/support/scripted_messages.h"

namespace {

using zelm_shots::Camera;

// Needs HOME to be set, since a null result from getenv cannot become a std::string.
std::string home() { return std::getenv("HOME"); }

// A modal general message box, pictured and then closed.
void message_box(Camera& camera, const std::string& prompt, const std::string& buttons, int32_t style = 0,
                 const std::string& title = "", double wait = 0) {
  // Held in a local so that it stays alive until the message box call below has returned.
  zelm_test::RealMessageBoxes real;
  // The picture and the closing step are arranged first, because the modal call below holds this
  // function until the box is closed. The window is looked up by a function since it does not
  // exist yet.
  camera.take_when_shown([] { return static_cast<QWidget*>(library::message_box_window()); },
                         [] { library::close_message_box(); });
  library::show_message_box(prompt, buttons, style, title, "Courier New", wait, 8, 36);
}

// The wait box while its command is on the line: the exchange holds the
// reply back until the picture is taken.
void wait_box_busy(Camera& camera) {
  // The flag is shared by the exchange and the closing step. The exchange handler stays installed
  // after this function returns, so a reference to a plain local would be left dangling; the
  // shared pointer keeps the flag alive.
  auto released = std::make_shared<bool>(false);
  // While it holds the reply back, the handler keeps processing events for up to 10 ms at a time.
  // Without that the camera could not run, the flag would never be set and the loop would not end.
  library::set_wait_box_exchange([released](const std::string&, double) {
    while (!*released) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return std::string("OK");
  });
  // Pictured once the pie has turned a step or two.
  camera.take_when_shown(
      [] {
        // The window may not exist yet when this is first asked, so the pointer is tested before
        // the angle is read. A null result means not ready: an angle of 2 is refused and 3 is
        // accepted, while 6 is already too far.
        library::frm_wait* w = library::wait_box_window();
        return w && w->pie_angle() > 2.5 && w->pie_angle() < 6 ? w : nullptr;
      },
      [released] { *released = true; });
  // Comes last because the handler and the picture must both be in place before the command is
  // sent.
  library::show_wait_box("Zelm Series", "Calibrating channel 1...\r\nPlease wait", "CAB");
}

// One flag drives all four arguments of the dialog call, so the two registered forms show either
// none or all of the optional parts.
void save_options(Camera& camera, bool all_options) {
  // The reset goes before the initialisation, so it cannot undo what dtdr_init sets up.
  library::reset_data_dir_for_test();
  library::dtdr_init("Ostrel");
  camera.take_when_shown([] { return static_cast<QWidget*>(library::frm_data_dir::shown()); },
                         [] { library::frm_data_dir::shown()->btn_cancel->click(); });
  library::show_save_options(all_options, all_options, all_options, all_options);
}

// Pictures for the splash, as a program's folder would hold them.
void make_splash_pictures() {
  // A new QImage has undefined pixels, so it is filled before anything is painted on it.
  QImage device(220, 150, QImage::Format_RGB32);
  device.fill(QColor(200, 200, 200));
  QPainter p(&device);
  p.fillRect(20, 20, 180, 50, QColor(20, 40, 20));
  p.setPen(QColor(120, 255, 120));
  p.drawText(QRect(20, 20, 180, 50), Qt::AlignCenter, "CH1  12.345");
  // The four keys start at x = 30, 75, 120 and 165. The last ends at 195, inside the 220 pixel
  // width.
  for (int i = 0; i < 4; ++i) p.fillRect(30 + 45 * i, 100, 30, 25, QColor(90, 90, 90));
  // Painting is ended before the image is changed further and saved, so no painter is still active
  // on it.
  p.end();
  // 3780 dots per metre is about 96 dots per inch (3780 x 0.0254), which fixes the physical size
  // recorded in the bitmap whatever the screen.
  device.setDotsPerMeterX(3780);
  device.setDotsPerMeterY(3780);
  device.save(QString::fromStdString(home() + "/device.bmp"), "BMP");
  QImage logo(300, 60, QImage::Format_RGB32);
  logo.fill(QColor(0, 40, 140));
  QPainter q(&logo);
  q.setPen(Qt::white);
  q.setFont(QFont("Sans Serif", 24, QFont::Bold));
  q.drawText(logo.rect(), Qt::AlignCenter, "QEL");
  q.end();
  logo.setDotsPerMeterX(3780);
  logo.setDotsPerMeterY(3780);
  logo.save(QString::fromStdString(home() + "/logo.bmp"), "BMP");
}

// The picture files are written before the splash is shown. Their names are passed below without
// the .bmp ending, and the word none takes their place when no pictures are wanted.
void splash(Camera& camera, bool pictures) {
  if (pictures) make_splash_pictures();
  camera.take_when_shown([] { return static_cast<QWidget*>(library::frm_splash::shown()); },
                         [] { library::frm_splash::shown()->unload(); });
  library::show_splash("Ostrel", "Windows Interface Software\r\nfor the Model Zelm Series",
                       pictures ? home() + "/device" : "none", pictures ? home() + "/logo" : "none", 10000);
}

// The variable exists for its initialiser: add_states runs during static initialisation, before
// main, and its result is not read here. Captureless lambdas adapt each helper to the single
// Camera argument.
const bool registered = zelm_shots::add_states(
    "library", {
                   {"frm_gib_ok", [](Camera& c) { message_box(c, "Invalid Password entered", "OK"); }},
                   {"frm_gib_question",
                    [](Camera& c) {
                      message_box(c, "The configuration has changed.\r\nSave it to a file before closing?",
                                  "?!Yes|No|Cancel", 0, "Ostrel");
                    }},
                   {"frm_gib_coloured_rows",
                    [](Camera& c) {
                      message_box(c, "Channel 2 is not calibrated.\r\nWhat shall be done?",
                                  "?gCalibrate now?:Starts the calibration|?rSkip|?<?_Later|?yHelp",
                                  library::mb_centred | library::mb_bordered);
                    }},
                   {"frm_gib_red_scheme",
                    [](Camera& c) {
                      message_box(c,
                                  "Data Save Directory (/mnt/data) is not writeable\r\nChoose a writeable directory.",
                                  "OK", library::mb_scheme_red | library::mb_centred);
                    }},
                   {"frm_gib_timed", [](Camera& c) { message_box(c, "Reading the configuration", "OK", 0, "", 8); }},
                   {"frm_gib_non_modal",
                    [](Camera& c) {
                      // This box does not go through message_box: being non-modal, its show call
                      // returns while the box is still open, so the picture and the closing can
                      // simply follow in order.
                      zelm_test::RealMessageBoxes real;
                      library::show_message_box("Downloading configuration...", "", library::mb_non_modal, "",
                                                "Courier New", 0, 8, 36);
                      c.take(library::message_box_window());
                      library::close_message_box();
                    }},
                   {"frm_wait_busy", wait_box_busy},
                   {"frm_wait_notice",
                    [](Camera& c) {
                      // The box waits for the user here, so the closing step clicks its OK button,
                      // where the busy form above is ended by its reply.
                      c.take_when_shown([] { return static_cast<QWidget*>(library::wait_box_window()); },
                                        [] { library::wait_box_window()->btn_ok->click(); });
                      library::show_wait_box("Zelm Series", "Remove the load from channel 1, then press Ok", "");
                    }},
                   {"frm_data_dir_at_start", [](Camera& c) { save_options(c, false); }},
                   {"frm_data_dir_all_options", [](Camera& c) { save_options(c, true); }},
                   {"frm_data_dir_deep_folder",
                    [](Camera& c) {
                      // A long path shows how the dialog copes with a deep folder.
                      // create_directories makes every missing parent as well.
                      std::string deep = home() + "/measurements/2026/december/line-3/transducer-bench/long-term-drift";
                      std::filesystem::create_directories(deep);
                      library::reset_data_dir_for_test();
                      library::dtdr_init("Ostrel");
                      // The options are saved before save_options, which resets and initialises
                      // the directory state a second time before opening the dialog.
                      library::save_data_options(deep, "1", false, false, false, "bench-a");
                      save_options(c, true);
                    }},
                   {"frm_splash", [](Camera& c) { splash(c, false); }},
                   {"frm_splash_pictures", [](Camera& c) { splash(c, true); }},
               });

}  // namespace
