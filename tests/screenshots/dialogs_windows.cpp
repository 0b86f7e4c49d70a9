// The calibration dialogs of the frequency input, the pulse counter and the
// calculated channel, each against the simulated unit "A" (channel 1 made
// FOMY where needed; channel 2 WEPI, channel 3 CALC).
#include <sstream>

#include "dialogs/frm_calc.h"
#include "dialogs/frm_fomy.h"
#include "dialogs/frm_wepi.h"
#include "library/fingerprint.h"
#include "library/settings.h"
#include "link/connection.h"
#include "link/passwordzelm.h"
#include "link/technician.h"
#include "tests/screenshots/camera.h"

namespace {

using zelm_shots::Camera;

struct Options {
  std::string identity = "";  // "" keeps v7.5
  bool technician = false;
  bool locked = false;
};

// Level bits 0 to 4 (the first technician code).
void technician_on() {
  std::istringstream codes(library::tech_code_fingerprints());
  std::string fingerprint;
  codes >> fingerprint;
  library::save_setting("QEL-Shared", "Settings", "Tech Mode", fingerprint);
  zlink::load_tech_mode();
}

// Connects, sets the technician mode and the lock, selects the channel and
// shows the dialog until its picture is taken.
template <class Dialog>
void calibrate(Camera& camera, int channel, const Options& options) {
  if (!options.identity.empty()) camera.line().unit('A').set_identity(options.identity);
  camera.connect();
  if (options.technician) technician_on();
  if (options.locked) zlink::save_lock_state(false, zlink::stored_password_fingerprint());
  zlink::select_channel(static_cast<int16_t>(channel));
  {
    Dialog w;
    camera.take_when_shown(&w, [&] { w.btn_exit->click(); });
    w.show_modal();
  }
  zlink::set_tech_mode("", false);
}

void frequency_input(Camera& camera, const Options& options) {
  sim::Unit& unit = camera.line().unit('A');
  unit.set_module_type(1, "FOMY");
  unit.set_param("FS1", "5000");
  unit.set_param("CC1A", "1000");
  unit.set_param("CC1B", "250");
  unit.set_param("UN1", "rpm");
  unit.set_param("CF1", "05000300");  // filtered, 0.01% of FS, 20mVp-p
  calibrate<dialogs::frm_fomy>(camera, 1, options);
}

void pulse_counter(Camera& camera, const char* word, const Options& options) {
  sim::Unit& unit = camera.line().unit('A');
  unit.set_param("FS2", "360");
  unit.set_param("CC2A", "4096");
  unit.set_param("CC2B", "360");
  unit.set_param("UN2", "deg");
  unit.set_param("CF2", word);
  calibrate<dialogs::frm_wepi>(camera, 2, options);
}

void calculation(Camera& camera, const char* type_word, bool channel_1_none, const Options& options) {
  sim::Unit& unit = camera.line().unit('A');
  if (channel_1_none) unit.set_module_type(1, "NONE");
  unit.set_param("CF3", type_word);
  unit.set_param("@B3", "31322B417100000000000000");  // "12+Aq"
  calibrate<dialogs::frm_calc>(camera, 3, options);
}

const bool registered = zelm_shots::add_states(
    "dialogs", {
                   {"frm_fomy", [](Camera& c) { frequency_input(c, {}); }},
                   {"frm_fomy_firmware_3_5", [](Camera& c) { frequency_input(c, {.identity = "Model Z32A v3.5"}); }},
                   {"frm_fomy_locked", [](Camera& c) { frequency_input(c, {.locked = true}); }},
                   {"frm_wepi", [](Camera& c) { pulse_counter(c, "00400000", {}); }},
                   {"frm_wepi_technician", [](Camera& c) { pulse_counter(c, "10408000", {.technician = true}); }},
                   {"frm_wepi_event_reset_ignored", [](Camera& c) { pulse_counter(c, "06230000", {}); }},
                   {"frm_wepi_locked", [](Camera& c) { pulse_counter(c, "00400000", {.locked = true}); }},
                   {"frm_calc_user_defined", [](Camera& c) { calculation(c, "1A000000", false, {}); }},
                   {"frm_calc_formula_firmware_3_5",
                    [](Camera& c) { calculation(c, "05000000", false, {.identity = "Model Z32A v3.5"}); }},
                   {"frm_calc_channel_1_none", [](Camera& c) { calculation(c, "17000000", true, {}); }},
                   {"frm_calc_locked", [](Camera& c) { calculation(c, "1A000000", false, {.locked = true}); }},
               });

}  // namespace
