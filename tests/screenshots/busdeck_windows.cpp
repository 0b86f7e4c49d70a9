// The multi-unit front end's windows: the main window polling three units
// and one unit (its channel table checked on the pictured rectangles), and
// the unit ID chooser for adding and for deleting.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QLabel>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "busdeck/channel_table.h"
#include "busdeck/frm_485.h"
#include "busdeck/frm_id.h"
#include "busdeck/frm_limit.h"
#include "busdeck/frm_limit2.h"
#include "busdeck/unit_roster.h"
#include "library/colour.h"
#include "library/layout_kit.h"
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

// The channel table as the picture shows it: rows one margin apart (no
// box reaches the next row), lamps apart and at least 7 pixels square, and
// each value's text black or white, whichever contrasts with its colour.
void check_table(const busdeck::frm_485& w, size_t units) {
  const int gap = library::twips_to_pixels(library::layout_margin());
  auto row_of = [&](size_t u) {
    QRect r;
    for (size_t c = 0; c < 3; ++c) {
      const size_t d = 3 * u + c;
      r |= w.lb_data[d]->geometry();
      r |= w.lb_unit[d]->geometry();
      for (size_t k = 0; k < 3; ++k) r |= w.sh_status[3 * d + k]->geometry();
    }
    return r | w.lb_name[u]->geometry() | w.lb_eff[u]->geometry();
  };
  for (size_t u = 0; u + 1 < units; ++u)
    EXPECT_GE(row_of(u + 1).top() - row_of(u).bottom() - 1, gap) << "rows " << u << " and " << u + 1;
  for (size_t d = 0; d < 3 * units; ++d) {
    for (size_t k = 0; k < 3; ++k) {
      const QRect lamp = w.sh_status[3 * d + k]->geometry();
      EXPECT_GE(std::min(lamp.width(), lamp.height()), 7) << "lamp " << 3 * d + k;
      if (k > 0) {
        EXPECT_GT(lamp.top(), w.sh_status[3 * d + k - 1]->geometry().bottom() + 1) << "lamps touch";
      }
    }
    const QLabel* value = w.lb_data[d];
    EXPECT_EQ(library::fore_colour(value), library::contrasting_text_colour(library::back_colour(value)))
        << "row " << d << " on " << library::back_colour(value).name().toStdString();
  }
}

// The window polls `roster` (units beside "A" join the line) with a few
// lamps, logic bits, an overload word and coloured traces (a dark red and a
// blue row among them).
void deck(Camera& camera, const std::string& roster, const std::function<void(busdeck::frm_485&)>& prepare = {}) {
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
  store("B-CHANNEL-1", "4,0,2,True,1");   // dark red
  store("B-CHANNEL-2", "9,0,2,True,1");   // blue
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
  if (prepare) prepare(w);
  polling.exec();
  check_table(w, roster.size());
  w.able_timer(false);
  zlink::disconnect_instrument();
  library::set_command_line_for_test(nullptr);
}

// Saving into the temporary home, real-time or event saving.
void saving(Camera& camera, const char* event_save) {
  const char* home = std::getenv("HOME");
  library::save_setting("Ostrel", "Directories", "Data Directory", home ? home : "/tmp");
  library::save_setting("Ostrel", "Settings", "Event Save", event_save);
  library::save_setting("Ostrel", "Settings", "Save Rate", "0.5");
  deck(camera, "ABC", [](busdeck::frm_485& w) {
    w.start_saving(false);
    w.btn_function[6]->setFocus();
  });
}

// A dialog of the main window (polling paused) for `roster`.
void over_deck(const std::string& roster, const std::function<void(busdeck::frm_485&)>& show) {
  store("ID String", roster);
  store("A-CHANNEL-1", "12,0,2,True,1");
  store("EFF-CHANNEL-B/A", "14,0,200,True,1");
  busdeck::set_unit_roster("");
  busdeck::channel_table().clear();
  library::set_command_line_for_test(&kNoLogo);
  busdeck::frm_485 w;
  w.show_modeless();
  w.able_timer(false);
  show(w);
  w.able_timer(true);
  w.able_timer(false);
  zlink::disconnect_instrument();
  library::set_command_line_for_test(nullptr);
}

void grid(Camera& camera, const std::string& roster) {
  for (char id : roster)
    if (id != 'A') camera.line().add_unit(id);
  if (roster.size() > 1) camera.line().unit('B').set_module_type(2, "NONE");
  over_deck(roster, [&](busdeck::frm_485& deck) {
    busdeck::frm_limit w(&deck, deck);
    camera.take_when_shown(&w, [&] { w.unload(); });
    w.show_modal();
  });
}

void one_row(Camera& camera, int16_t row) {
  camera.line().add_unit('B');
  over_deck("AB", [&](busdeck::frm_485& deck) {
    deck.selected_channel = row;
    busdeck::frm_limit2 w(&deck, deck);
    camera.take_when_shown(&w, [&] { w.unload(); });
    w.show_modal();
  });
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
                   {"frm_485_saving", [](Camera& c) { saving(c, "False"); }},
                   {"frm_485_event_saving", [](Camera& c) { saving(c, "True"); }},
                   {"frm_limit_three_units", [](Camera& c) { grid(c, "ABC"); }},
                   {"frm_limit_eight_units", [](Camera& c) { grid(c, "ABCDEFGH"); }},
                   {"frm_limit2_channel", [](Camera& c) { one_row(c, 0); }},
                   {"frm_limit2_efficiency", [](Camera& c) { one_row(c, 6); }},
                   {"frm_id_add", [](Camera& c) { chooser(c, false); }},
                   {"frm_id_delete", [](Camera& c) { chooser(c, true); }},
               });

}  // namespace
