// The amplifier calibration dialog by module and calibration type, and the
// current amplifier dialog, on the simulated unit's channel 1.
#include <QTimer>
#include <string>

#include "dialogs/frm_pexo.h"
#include "dialogs/frm_ruxe.h"
#include "frontend/shared_state.h"
#include "link/connection.h"
#include "tests/screenshots/camera.h"

namespace {

using zelm_shots::Camera;

// The module type and CF1 go into the simulated unit before the link connects, so that whatever is
// read on connecting already shows them. The channel is selected last, since the dialogs below are
// built without being told a channel.
void channel_1(Camera& camera, const std::string& module, const std::string& cal_flags) {
  camera.line().unit('A').set_module_type(1, module);
  camera.line().unit('A').set_param("CF1", cal_flags);
  camera.connect();
  zlink::select_channel(1);
}

void amplifier(Camera& camera, const std::string& module, const std::string& cal_flags) {
  channel_1(camera, module, cal_flags);
  dialogs::frm_pexo w;
  // Has to come before show_modal, which blocks. The camera keeps the click and makes it after the
  // picture, and that click ends the modal loop.
  camera.take_when_shown(&w, [&] { w.btn_exit->click(); });
  w.show_modal();
}

void current_amplifier(Camera& camera, const QString& full_scale) {
  channel_1(camera, "RUXE", "01050000");
  dialogs::frm_ruxe w;
  // A null text leaves the box as loaded. Otherwise the zero timer fires inside the loop of
  // show_modal, so "-5" is entered into a dialog that is already running. The references stay
  // valid because show_modal returns only after that loop.
  if (!full_scale.isNull()) QTimer::singleShot(0, [&] { w.txt_fullscale->setText(full_scale); });
  camera.take_when_shown(&w, [&] { w.btn_exit->click(); });
  w.show_modal();
}

const bool registered = zelm_shots::add_states(
    "dialogs", {
                   {"frm_pexo_load", [](Camera& c) { amplifier(c, "RONK", "02050000"); }},
                   {"frm_pexo_shunt_positive", [](Camera& c) { amplifier(c, "PEXO", "01050000"); }},
                   {"frm_pexo_remote", [](Camera& c) { amplifier(c, "ROMB", "00050000"); }},
                   {"frm_pexo_mv_per_v_positive", [](Camera& c) { amplifier(c, "RONT", "05050000"); }},
                   {"frm_pexo_lvdt", [](Camera& c) { amplifier(c, "SOPT", "12050000"); }},
                   {"frm_ruxe", [](Camera& c) { current_amplifier(c, QString()); }},
                   {"frm_ruxe_refused_full_scale", [](Camera& c) { current_amplifier(c, "-5"); }},
               });

}  // namespace
