// The companion tools' windows: the stepping tool with a level chosen, the
// download and upload windows during their transfer, and the protocol
// demonstration polling, the data recorder's two views and the settings-
// clearing tool with one column and with two.
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/program_info.h"
#include "link/config_file.h"
#include "link/connection.h"
#include "platform/settings_store.h"
#include "tests/screenshots/camera.h"
#include "tests/support/scripted_messages.h"
#include "tools/cfgpull/frm_zelm.h"
#include "tools/linktour/frm_linktour.h"
#include "tools/logrec/frm_logrec.h"
#include "tools/outsweep/frm_outsweep.h"
#include "tools/regclear/frm_regclear.h"

namespace {

using zelm_shots::Camera;

// Pictured once the set-up is done and a level has been sent; Exit then
// restores the configuration.
void stepper(Camera& camera) {
  zelm_test::ScriptedMessages notes;
  notes.answer("Configuring the Zelm...", 0)
      .answer("Adjusting the analog outputs...", 0)
      .answer("Restoring Zelm Configuration...", 0);
  camera.line().unit('A').set_rs_delay_ms(20);
  camera.line().unit('A').set_cal_delay_ms(20);
  tools::outsweep::frm_outsweep w;
  camera.take_when_shown(
      [&]() -> QWidget* {
        if (!w.btn_exit->isEnabled() || w.stepper_state != tools::outsweep::kIdle) return nullptr;
        if (!w.rb_val[2]->isChecked()) {
          w.rb_val[2]->click();
          return nullptr;
        }
        return &w;
      },
      [&] { w.btn_exit->click(); });
  w.show_modal();
}

// Pictured while the transfer runs (one reply comes late, within its time-out), which then ends.
void transfer(Camera& camera, tools::cfgpull::Direction direction) {
  const std::string file = std::string(std::getenv("HOME")) + "/unit a.zelm";
  if (direction == tools::cfgpull::Direction::upload) {
    camera.connect();
    zlink::save_configuration(file);
    zlink::disconnect_instrument();
  }
  camera.line().add_fault(sim::Fault(sim::FaultKind::delay).for_unit('A').for_key("HL2").with_ms(600));
  std::vector<std::string> args{file};
  library::set_command_line_for_test(&args);
  tools::cfgpull::frm_zelm w(direction);
  camera.take_when_shown(
      [&]() -> QWidget* {
        return w.windowTitle().contains("Zelm =") || w.windowTitle().contains("=> Zelm") ? &w : nullptr;
      },
      [] {});
  w.run_transfer();
  library::set_command_line_for_test(nullptr);
}

void demonstration(Camera& camera) {
  tools::linktour::frm_linktour w;
  w.form_load();
  w.show();
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  camera.take(&w);
  w.close();
}

// The recorder's set-up view while it records, or its run view after "Set
// Logic I/O"; Exit then runs the exit sequence.
void recorder(Camera& camera, bool run_view) {
  const std::string data = std::string(std::getenv("HOME"));
  platform::store::set("Ostrel", "Directories", "Data Directory", data);
  platform::store::set("Ostrel", "Logrec", "CHN1", "1");
  platform::store::set("Ostrel", "Logrec", "CHN2", run_view ? "1" : "0");
  zelm_test::ScriptedMessages messages;
  if (run_view) messages.answer("This command erases all logic I/O stored in the Zelm!!", 1);
  messages.answer("Your data is in the file", 0);
  tools::logrec::frm_logrec w;
  w.show_modeless();
  w.tmr_display->stop();
  bool asked = false;
  camera.take_when_shown(
      [&]() -> QWidget* {
        if (!run_view) return &w;
        if (!asked) {
          asked = true;
          w.btn_setup->click();
        }
        return w.lb_ins->isVisible() && w.btn_exit->isEnabled() ? &w : nullptr;
      },
      [&] { w.btn_exit->click(); });
  w.record();
}

void settings_clearing(Camera& camera, int sections) {
  const char* names[] = {"Communications", "Directories", "Graphing Settings", "Other", "Logrec"};
  for (int i = 0; i < sections; ++i)
    platform::store::set(i < 5 ? "Ostrel" : "Ostrel-COM" + std::to_string(i - 5), i < 5 ? names[i] : "Other", "k", "v");
  tools::regclear::frm_regclear w;
  camera.take_when_shown(&w, [&] { w.unload(); });
  w.show_modal();
}

const bool registered = zelm_shots::add_states(
    "tools", {
                 {"outsweep", stepper},
                 {"cfgpull", [](Camera& c) { transfer(c, tools::cfgpull::Direction::download); }},
                 {"cfgpush", [](Camera& c) { transfer(c, tools::cfgpull::Direction::upload); }},
                 {"linktour", demonstration},
                 {"logrec", [](Camera& c) { recorder(c, false); }},
                 {"logrec_run", [](Camera& c) { recorder(c, true); }},
                 {"regclear", [](Camera& c) { settings_clearing(c, 5); }},
                 {"regclear_two_columns", [](Camera& c) { settings_clearing(c, 22); }},
             });

}  // namespace
