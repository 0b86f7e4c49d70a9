// The configuration lister's windows: the configuration sheet empty (the
// open dialog cancelled), listing a download of the standard unit and one of
// a "+" unit with an empty slot, and the logic I/O sheet shown for viewing.
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "cfglist/frm_cfglist_init.h"
#include "cfglist/frm_cfglist_io.h"
#include "cfglist/global_variables.h"
#include "library/program_info.h"
#include "link/config_file.h"
#include "link/connection.h"
#include "platform/file_dialog.h"
#include "tests/screenshots/camera.h"

namespace {

using zelm_shots::Camera;

// A download of unit "A" into the home folder, with some logic I/O active.
std::string download(Camera& camera) {
  sim::Unit& unit = camera.line().unit('A');
  unit.set_param("IA1A", "1081");
  unit.set_param("SPA", "0001");
  unit.set_param("SPB", "0003");
  unit.set_param("UN1", "lbs");
  camera.connect();
  const std::string path = std::string(std::getenv("HOME")) + "/current.zelm";
  zlink::save_configuration(path);
  return path;
}

// The sheet started with a command line, once its first tick has listed it.
void sheet(Camera& camera, const std::vector<std::string>& args, bool io_sheet) {
  library::set_command_line_for_test(&args);
  platform::set_file_dialog_hook([](const platform::FileDialogRequest&) { return std::string(); });
  cfglist::frm_cfglist_init w;
  w.show_modeless();
  for (int i = 0; i < 200 && w.tmr_timer->isActive(); ++i) QTest::qWait(5);
  if (io_sheet) {
    camera.take_when_shown([] { return cfglist::frm_cfglist_io::current(); },
                           [] { cfglist::frm_cfglist_io::current()->unload(); });
    w.show_io_sheet();
  } else {
    camera.take(&w);
  }
  platform::set_file_dialog_hook(nullptr);
  library::set_command_line_for_test(nullptr);
  cfglist::set_listed_config_file("");
}

const bool registered = zelm_shots::add_states(
    "cfglist", {
                   {"frm_cfglist_init_empty", [](Camera& c) { sheet(c, {}, false); }},
                   {"frm_cfglist_init_listed", [](Camera& c) { sheet(c, {download(c)}, false); }},
                   {"frm_cfglist_init_plus",
                    [](Camera& c) {
                      c.line().unit('A').set_identity("Model Z32+ v1.05");
                      c.line().unit('A').set_module_type(1, "SOPT");
                      c.line().unit('A').set_module_type(2, "FOMY");
                      c.line().unit('A').set_module_type(3, "NONE");
                      sheet(c, {download(c)}, false);
                    }},
                   {"frm_cfglist_io", [](Camera& c) { sheet(c, {download(c)}, true); }},
               });

}  // namespace
