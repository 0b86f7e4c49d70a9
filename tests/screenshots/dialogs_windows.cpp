// The channel setup dialogs: system options, channel logic I/O and system
// patterns, each against the simulated unit "A" (RONK, WEPI, CALC).
#include <string>

#include "dialogs/frm_io.h"
#include "dialogs/frm_patt.h"
#include "dialogs/frm_ss.h"
#include "link/connection.h"
#include "link/passwordzelm.h"
#include "link/technician.h"
#include "tests/screenshots/camera.h"
#include "tests/support/technician_code.h"

namespace {

using zelm_shots::Camera;

// Level bits 0 to 4 (the first technician code).
void technician_mode_on() { zelm_test::use_technician_code(0); }

void lock_edit_menus() { zlink::save_lock_state(false, zlink::stored_password_fingerprint()); }

// Connects to unit "A" with the given identity ("" keeps v7.5).
void connect(Camera& camera, const std::string& identity = "") {
  if (!identity.empty()) camera.line().unit('A').set_identity(identity);
  camera.connect();
}

template <class Dialog>
void show(Camera& camera) {
  Dialog w;
  camera.take_when_shown(&w, [&] { w.btn_exit->click(); });
  w.show_modal();
}

void system_options(Camera& camera, const std::string& identity, bool technician, bool locked) {
  camera.line().unit('A').set_param("SS", "0C4B");
  connect(camera, identity);
  if (technician) technician_mode_on();
  if (locked) lock_edit_menus();
  show<dialogs::frm_ss>(camera);
  zlink::set_tech_mode("", false);
}

void logic_io(Camera& camera, int channel, bool locked) {
  sim::Unit& unit = camera.line().unit('A');
  const std::string n = std::to_string(channel);
  unit.set_param("IA" + n + "A", "1001");
  unit.set_param("IA" + n + "C", "0081");
  unit.set_param("OE" + n + "D", "0020");
  unit.set_param("OE" + n + "G", "0FC0");
  connect(camera);
  if (locked) lock_edit_menus();
  zlink::select_channel(static_cast<int16_t>(channel));
  show<dialogs::frm_io>(camera);
}

void patterns(Camera& camera, const std::string& identity, bool state_machine, bool locked) {
  sim::Unit& unit = camera.line().unit('A');
  unit.set_param("SS", state_machine ? "2000" : "0000");
  unit.set_param("SPA", "0005");
  unit.set_param("SPB", "000F");
  unit.set_param("SPC", "0041");
  unit.set_param("SPD", "0800");
  unit.set_param("SPF", "F000");
  unit.set_param("SPE", "3000");
  connect(camera, identity);
  if (locked) lock_edit_menus();
  dialogs::frm_patt w;
  // No way out but Exit, which writes the patterns: unload it instead.
  camera.take_when_shown(&w, [&] { w.unload(); });
  w.show_modal();
}

const bool registered = zelm_shots::add_states(
    "dialogs", {
                   {"frm_ss", [](Camera& c) { system_options(c, "", false, false); }},
                   {"frm_ss_technician", [](Camera& c) { system_options(c, "", true, false); }},
                   {"frm_ss_firmware_4_0", [](Camera& c) { system_options(c, "Model Z32A v4.0", false, false); }},
                   {"frm_ss_locked", [](Camera& c) { system_options(c, "", true, true); }},
                   {"frm_io", [](Camera& c) { logic_io(c, 1, false); }},
                   {"frm_io_counter", [](Camera& c) { logic_io(c, 2, false); }},
                   {"frm_io_calculation", [](Camera& c) { logic_io(c, 3, false); }},
                   {"frm_io_locked", [](Camera& c) { logic_io(c, 1, true); }},
                   {"frm_patt", [](Camera& c) { patterns(c, "", false, false); }},
                   {"frm_patt_state_machine", [](Camera& c) { patterns(c, "", true, false); }},
                   {"frm_patt_three", [](Camera& c) { patterns(c, "Model Z32A v3.9", false, false); }},
                   {"frm_patt_locked", [](Camera& c) { patterns(c, "", false, true); }},
               });

}  // namespace
