// The instrument link's windows: the communications setup dialog, the unit-ID
// chooser, the password dialog, the remote keypad and the memory dump window.
#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <sstream>

#include "library/fingerprint.h"
#include "library/settings.h"
#include "link/frm_commzelm.h"
#include "link/frm_id.h"
#include "link/frm_key.h"
#include "link/frm_memgrab.h"
#include "link/frm_password.h"
#include "link/password.h"
#include "link/technician.h"
#include "tests/screenshots/camera.h"

namespace {

using zelm_shots::Camera;

// The password dialog is found as the active modal window.
void password_dialog(Camera& camera, bool change_mode) {
  // qobject_cast gives null both when no modal window is active and when the active one is of
  // another class, so the camera is told to wait in either case.
  camera.take_when_shown([] { return qobject_cast<zlink::frm_password*>(QApplication::activeModalWidget()); },
                         [] {
                           // The active window is looked up again and tested, because it need not
                           // be the same one by the time the picture has been taken.
                           if (auto* d = qobject_cast<zlink::frm_password*>(QApplication::activeModalWidget()))
                             d->btn_cancel->click();
                         });
  // The entered texts are not used afterwards, since the dialog is cancelled. The second one
  // serves only the change mode.
  std::string first, second;
  if (change_mode)
    zlink::ask_password_change(first, second, "Change Password");
  else
    zlink::ask_password(first, "Enter Password");
}

// Level bits 0 to 4 (the first technician code) show every service key.
void technician_mode_on() {
  // Extraction stops at white space, so only the first fingerprint in the list is taken.
  std::istringstream codes(library::tech_code_fingerprints());
  std::string fingerprint;
  codes >> fingerprint;
  // The setting has to be stored before load_tech_mode is called to pick it up.
  library::save_setting("QEL-Shared", "Settings", "Tech Mode", fingerprint);
  zlink::load_tech_mode();
}

// Technician mode is switched on before the window is constructed, and the display lines are set
// once the link is connected.
void keypad(Camera& camera, bool technician) {
  if (technician) technician_mode_on();
  camera.connect();
  camera.line().unit('A').set_display_line(1, "CH1   12.345 kg");
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
  // joined up, \x01C would be the single character 0x1C.
  camera.line().unit('A').set_display_line(2,
                                           "TEMP  23.4 \x01"
                                           "C");
  zlink::frm_key w;
  camera.take_when_shown(&w, [&] { w.btn_exit->click(); });
  w.show_modal();
  // The mode is global, so it is cleared after both forms and later pictures do not inherit it.
  zlink::set_tech_mode("", false);
}

// The dump in its first area; then Cancel ends each area at once.
void memory_dump(Camera& camera) {
  camera.connect();
  // The current directory belongs to the whole process, so it is remembered here and put back once
  // the modal window has closed.
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(std::getenv("HOME"));  // where the dump files go
  zlink::frm_memgrab w;
  // A repeating timer is needed because one click ends only the current area. It starts after the
  // picture, then clicks every 5 ms until the window closes. Being declared after the window, it
  // is destroyed first and cannot fire into a dead one.
  QTimer stopper;
  QObject::connect(&stopper, &QTimer::timeout, [&] { w.btn_stop->click(); });
  camera.take_when_shown(&w, [&] { stopper.start(5); });
  w.show_modal();
  std::filesystem::current_path(saved);
}

const bool registered =
    zelm_shots::add_states("link", {
                                       {"frm_commzelm",
                                        [](Camera& c) {
                                          // The window is a local that outlives the modal call, so
                                          // the closing step can hold a reference to it; unload is
                                          // what lets show_modal return.
                                          zlink::frm_commzelm w;
                                          c.take_when_shown(&w, [&] { w.unload(); });
                                          w.show_modal();
                                        }},
                                       {"frm_id",
                                        [](Camera& c) {
                                          zlink::frm_id w;
                                          c.take_when_shown(&w, [&] { w.unload(); });
                                          w.show_modal();
                                        }},
                                       {"frm_password_enter", [](Camera& c) { password_dialog(c, false); }},
                                       {"frm_password_change", [](Camera& c) { password_dialog(c, true); }},
                                       {"frm_key", [](Camera& c) { keypad(c, false); }},
                                       {"frm_key_technician", [](Camera& c) { keypad(c, true); }},
                                       {"frm_memgrab", memory_dump},
                                   });

}  // namespace
