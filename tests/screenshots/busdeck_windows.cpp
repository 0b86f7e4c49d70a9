// The multi-unit front end's windows: the main window polling three units
// and one unit, and the unit ID chooser for adding and for deleting.
#include <QEventLoop>
#include <string>
#include <vector>

#include "busdeck/channel_table.h"
#include "busdeck/frm_485.h"
#include "busdeck/frm_id.h"
#include "busdeck/unit_roster.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "link/connection.h"
#include "tests/screenshots/camera.h"

namespace {

using zelm_shots::Camera;

const std::vector<std::string> kNoLogo{"-nologo"};

void store(const std::string& key, const std::string& value) {
  library::save_setting(busdeck::kSettingsApp, busdeck::kDeckSection, key, value);
}

// The window polls `roster` (units beside "A" join the line) with a few
// lamps, logic bits, an overload word and coloured traces.
void deck(Camera& camera, const std::string& roster) {
  for (char id : roster)
    if (id != 'A') camera.line().add_unit(id);
  sim::Unit& a = camera.line().unit('A');
  a.set_status(1, 0x0C);
  a.set_status(2, 0x02);
  a.command("IO1041");
  if (roster.size() > 2) camera.line().unit(roster[2]).set_reading_text(2, "OVLD");
  store("ID String", roster);
  store("A-CHANNEL-1", "12,0,2,True,1");
  store("A-CHANNEL-3", "10,0,100,True,1");
  store("EFF-CHANNEL-B/A", "14,0,200,True,1");
  store("Seconds Per Screen", "2");
  busdeck::set_unit_roster("");
  busdeck::channel_table().clear();
  library::set_command_line_for_test(&kNoLogo);

  busdeck::frm_485 w;
  w.setWindowState(Qt::WindowNoState);
  w.resize(1200, 640);  // the whole layout, wider than the offscreen screen
  QEventLoop polling;
  camera.take_when_shown(&w, [&] { polling.quit(); });
  w.show_modeless();
  polling.exec();
  w.able_timer(false);
  zlink::disconnect_instrument();
  library::set_command_line_for_test(nullptr);
}

struct Opener : busdeck::roster_source {
  bool deleting;
  std::string roster;
  Opener(bool d, std::string r) : deleting(d), roster(std::move(r)) {}
  bool delete_id() const override { return deleting; }
  std::string id_string() const override { return roster; }
};

void chooser(Camera& camera, bool deleting) {
  Opener opener(deleting, "ABD");
  busdeck::frm_id w(nullptr, opener);
  camera.take_when_shown(&w, [&] { w.btn_cancel->click(); });
  w.show_modal();
}

const bool registered = zelm_shots::add_states(
    "busdeck", {
                   {"frm_485_three_units", [](Camera& c) { deck(c, "ABC"); }},
                   {"frm_485_one_unit", [](Camera& c) { deck(c, "A"); }},
                   {"frm_id_add", [](Camera& c) { chooser(c, false); }},
                   {"frm_id_delete", [](Camera& c) { chooser(c, true); }},
               });

}  // namespace
