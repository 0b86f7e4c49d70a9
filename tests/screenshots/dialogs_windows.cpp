// The channel setup and calibration dialogs, each against the simulated
// unit "A" (channel 1 made FOMY where needed; channel 2 WEPI, channel 3
// CALC): the channel settings, the amplifier, current amplifier, frequency
// input, pulse counter and calculated channel calibration, the system
// options, the channel logic I/O, the system patterns and the analog output
// sources.
#include <string>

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
#include "link/connection.h"
#include "link/passwordzelm.h"
#include "link/technician.h"
#include "tests/screenshots/camera.h"
#include "tests/support/technician_code.h"

namespace {

using zelm_shots::Camera;

// What a state changes about the unit or the link; `{}` changes nothing. States name just the
// members that differ, as in `{.locked = true}`, and designated initialisers must keep the order
// of declaration, so `.technician` comes before `.locked`.
struct Options {
  std::string identity = "";  // "" keeps v7.5
  bool technician = false;
  bool locked = false;
};

// Level bits 0 to 4 (the first technician code).
void technician_on() { zelm_test::use_technician_code(0); }

// Connects, sets the technician mode and the lock, selects the channel and
// shows the dialog until its picture is taken.
template <class Dialog>
void open_dialog(Camera& camera, int channel, const Options& options) {
  // Set before connecting, so that the link meets the firmware version the state asks for. The
  // callers have stored their module types and parameters by now for the same reason.
  if (!options.identity.empty()) camera.line().unit('A').set_identity(options.identity);
  camera.connect();
  // The technician mode and the lock are both settled before the dialog is constructed, so it
  // never sees them change while it is open.
  if (options.technician) technician_on();
  // The stored fingerprint is handed straight back, so that the call is about the lock and brings
  // in no new password.
  if (options.locked) zlink::save_lock_state(false, zlink::stored_password_fingerprint());
  // The dialog's constructor takes no channel, so the selection must be made before it is built.
  // The cast is harmless for the channels used here, 1 to 3.
  zlink::select_channel(static_cast<int16_t>(channel));
  {
    // The inner block destroys the dialog before the technician mode is cleared below, so the
    // dialog spends its whole life in the mode it is pictured in.
    Dialog w;
    // The patterns dialog's Exit writes its words: it is unloaded instead.
    camera.take_when_shown(&w, [&] { w.unload(); });
    // Blocks until the camera has its picture and calls the unload given above, which is why the
    // camera had to be told first.
    w.show_modal();
  }
  // The technician mode belongs to the link and would outlast the dialog. It is cleared for every
  // state, also where it was not turned on, so that the next one starts without it.
  zlink::set_tech_mode("", false);
}

// Fills channel 1 as a frequency input, then leaves connecting and showing to open_dialog. The
// digit in each parameter name is the channel, so these values must agree with the 1 passed at the
// end.
void frequency_input(Camera& camera, const Options& options) {
  sim::Unit& unit = camera.line().unit('A');
  unit.set_module_type(1, "FOMY");
  unit.set_param("FS1", "5000");
  unit.set_param("CC1A", "1000");
  unit.set_param("CC1B", "250");
  unit.set_param("UN1", "rpm");
  unit.set_param("CF1", "05000300");  // filtered, 0.01% of FS, 20mVp-p
  open_dialog<dialogs::frm_fomy>(camera, 1, options);
}

// Works on channel 2, which already is a WEPI in the simulated unit, so no module type is set.
// `word` becomes CF2 and, with the options, is all that tells the counter states apart.
void pulse_counter(Camera& camera, const char* word, const Options& options) {
  sim::Unit& unit = camera.line().unit('A');
  unit.set_param("FS2", "360");
  unit.set_param("CC2A", "4096");
  unit.set_param("CC2B", "360");
  unit.set_param("UN2", "deg");
  unit.set_param("CF2", word);
  open_dialog<dialogs::frm_wepi>(camera, 2, options);
}

// Works on channel 3, the calculated one. `type_word` becomes CF3 and picks the calculation, while
// `channel_1_none` takes the module out of channel 1 to show the dialog without that input.
void calculation(Camera& camera, const char* type_word, bool channel_1_none, const Options& options) {
  sim::Unit& unit = camera.line().unit('A');
  if (channel_1_none) unit.set_module_type(1, "NONE");
  unit.set_param("CF3", type_word);
  // The text is stored as pairs of hex digits, one per ASCII character: 31 is "1", 32 is "2", 2B
  // is "+", 41 is "A" and 71 is "q". Seven zero bytes fill it up to 12 bytes, or 24 digits. It is
  // set for every type, not just the user-defined one.
  unit.set_param("@B3", "31322B417100000000000000");  // "12+Aq"
  open_dialog<dialogs::frm_calc>(camera, 3, options);
}

// Channel 1 an amplifier (or LVDT input) with the calibration flags given.
void amplifier(Camera& camera, const char* module, const char* cal_flags, const Options& options) {
  sim::Unit& unit = camera.line().unit('A');
  unit.set_module_type(1, module);
  unit.set_param("CF1", cal_flags);
  unit.set_param("CC1A", "2.5");
  unit.set_param("CC1C", "-2.5");
  open_dialog<dialogs::frm_pexo>(camera, 1, options);
}

// Channel 1 a current amplifier on "+/-20 mA"; a full scale that the box
// refuses shows it red.
void current_amplifier(Camera& camera, const char* full_scale, const Options& options) {
  sim::Unit& unit = camera.line().unit('A');
  unit.set_module_type(1, "RUXE");
  unit.set_param("CF1", "01050000");
  // The full scale reaches the dialog through the unit and not by typing, so "-5" is there when
  // the dialog reads its values.
  unit.set_param("FS1", full_scale);
  unit.set_param("UN1", "mA");
  open_dialog<dialogs::frm_ruxe>(camera, 1, options);
}

// Every state uses the same SS word, so the pictures differ only by firmware, technician mode and
// lock.
void system_options(Camera& camera, const Options& options) {
  camera.line().unit('A').set_param("SS", "0C4B");
  open_dialog<dialogs::frm_ss>(camera, 1, options);
}

void logic_io(Camera& camera, int channel, const Options& options) {
  sim::Unit& unit = camera.line().unit('A');
  // The channel number is built into the parameter names: channel 2 sets IA2A, IA2C, OE2D and
  // OE2G. The same four words go to whichever channel is shown, so the pictures can be compared.
  const std::string n = std::to_string(channel);
  unit.set_param("IA" + n + "A", "1001");
  unit.set_param("IA" + n + "C", "0081");
  unit.set_param("OE" + n + "D", "0020");
  unit.set_param("OE" + n + "G", "0FC0");
  open_dialog<dialogs::frm_io>(camera, channel, options);
}

void patterns(Camera& camera, bool state_machine, const Options& options) {
  sim::Unit& unit = camera.line().unit('A');
  // SS is written in both cases, so the state does not depend on the unit's default. 2000 hex has
  // only bit 13 set, and that selects the state machine form of the dialog.
  unit.set_param("SS", state_machine ? "2000" : "0000");
  // The six pattern words mix single bits and runs: 0005 sets bits 0 and 2, 000F bits 0 to 3, 0800
  // bit 11 alone and F000 bits 12 to 15.
  unit.set_param("SPA", "0005");
  unit.set_param("SPB", "000F");
  unit.set_param("SPC", "0041");
  unit.set_param("SPD", "0800");
  unit.set_param("SPE", "3000");
  unit.set_param("SPF", "F000");
  open_dialog<dialogs::frm_patt>(camera, 1, options);
}

// Channel 1's settings: limits with hysteresis and a units text.
void channel_settings(Camera& camera, const Options& options) {
  sim::Unit& unit = camera.line().unit('A');
  unit.set_param("HL1", "1500");
  unit.set_param("LL1", "-1500");
  unit.set_param("UN1", "lbs");
  open_dialog<dialogs::frm_chn>(camera, 1, options);
}

// Only the registration happens during static initialisation; each lambda builds its window later,
// when its state runs. The names become parts of file names and allow just letters, digits and
// "_", so firmware v5.4 is written `firmware_5_4`.
const bool registered = zelm_shots::add_states(
    "dialogs", {
                   {"frm_chn", [](Camera& c) { channel_settings(c, {}); }},
                   {"frm_chn_technician", [](Camera& c) { channel_settings(c, {.technician = true}); }},
                   {"frm_chn_locked", [](Camera& c) { channel_settings(c, {.locked = true}); }},
                   {"frm_anachn", [](Camera& c) { open_dialog<dialogs::frm_anachn>(c, 1, {}); }},
                   {"frm_anachn_locked", [](Camera& c) { open_dialog<dialogs::frm_anachn>(c, 1, {.locked = true}); }},
                   {"frm_pexo_load", [](Camera& c) { amplifier(c, "RONK", "02050000", {}); }},
                   {"frm_pexo_shunt_positive", [](Camera& c) { amplifier(c, "PEXO", "01050000", {}); }},
                   {"frm_pexo_remote", [](Camera& c) { amplifier(c, "ROMB", "00050000", {}); }},
                   {"frm_pexo_mv_per_v_positive", [](Camera& c) { amplifier(c, "RONT", "05050000", {}); }},
                   {"frm_pexo_firmware_5_4",
                    [](Camera& c) { amplifier(c, "RONT", "05050000", {.identity = "Model Z32A v5.4"}); }},
                   {"frm_pexo_lvdt", [](Camera& c) { amplifier(c, "SOPT", "12050000", {}); }},
                   {"frm_pexo_locked", [](Camera& c) { amplifier(c, "RONK", "02050000", {.locked = true}); }},
                   {"frm_ruxe", [](Camera& c) { current_amplifier(c, "20", {}); }},
                   {"frm_ruxe_refused_full_scale", [](Camera& c) { current_amplifier(c, "-5", {}); }},
                   {"frm_ruxe_locked", [](Camera& c) { current_amplifier(c, "20", {.locked = true}); }},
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
                   {"frm_ss", [](Camera& c) { system_options(c, {}); }},
                   {"frm_ss_technician", [](Camera& c) { system_options(c, {.technician = true}); }},
                   {"frm_ss_firmware_4_0", [](Camera& c) { system_options(c, {.identity = "Model Z32A v4.0"}); }},
                   {"frm_ss_locked", [](Camera& c) { system_options(c, {.technician = true, .locked = true}); }},
                   {"frm_io", [](Camera& c) { logic_io(c, 1, {}); }},
                   {"frm_io_counter", [](Camera& c) { logic_io(c, 2, {}); }},
                   {"frm_io_calculation", [](Camera& c) { logic_io(c, 3, {}); }},
                   {"frm_io_locked", [](Camera& c) { logic_io(c, 1, {.locked = true}); }},
                   {"frm_patt", [](Camera& c) { patterns(c, false, {}); }},
                   {"frm_patt_state_machine", [](Camera& c) { patterns(c, true, {}); }},
                   {"frm_patt_three", [](Camera& c) { patterns(c, false, {.identity = "Model Z32A v3.9"}); }},
                   {"frm_patt_locked", [](Camera& c) { patterns(c, false, {.locked = true}); }},
               });

}  // namespace
