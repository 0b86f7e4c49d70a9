// Every editing control of every channel dialog, driven by the user's own
// gesture (a click at a list entry or a button, Space, arrow keys, typing
// then Tab, Alt and a letter), against the simulator: the control's set
// command goes over the wire once and the instrument holds its value.
// A control whose gesture does not reach the wire fails its row.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
#include "link/modelzelm.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/support/gestures.h"

namespace dialogs {
namespace {

using zelm_test::arrow_to_entry;
using zelm_test::click;
using zelm_test::click_entry;
using zelm_test::space_on;
using zelm_test::type_and_tab;

// The entry after the one selected (the first when none is).
int next_entry(const QListWidget* list) { return (selected_entry(list) + 1) % list->count(); }
void click_next(QListWidget* list) { click_entry(list, next_entry(list)); }
void arrow_next(QListWidget* list) { arrow_to_entry(list, next_entry(list)); }
// The first option of a group that is not selected.
QRadioButton* unselected(const std::vector<QRadioButton*>& group) {
  for (QRadioButton* option : group)
    if (!option->isChecked()) return option;
  return group.front();
}

struct Gesture {
  std::string name;
  const char* module;  // channel `channel`'s module, "" as the unit has it
  int channel;         // 0 for the dialogs of the whole unit
  std::function<std::unique_ptr<DialogFrame>()> open;
  std::function<void(DialogFrame&)> act;
  std::string key;  // the set command that must reach the instrument
  size_t writes = 1;  // how often: once, or once for each key typed
};

template <class D>
Gesture row(std::string name, const char* module, int channel, std::function<void(D&)> act, std::string key,
            size_t writes = 1) {
  return {std::move(name), module, channel, [] { return std::make_unique<D>(); },
          [act](DialogFrame& d) { act(dynamic_cast<D&>(d)); }, std::move(key), writes};
}

std::vector<Gesture> gestures() {
  std::vector<Gesture> g;
  // Channel settings (channel 1, RONK).
  g.push_back(row<frm_chn>("chn filter list, click", "", 1, [](frm_chn& w) { click_next(w.ls_filter); }, "FL1"));
  g.push_back(row<frm_chn>("chn filter list, arrows", "", 1, [](frm_chn& w) { arrow_next(w.ls_filter); }, "FL1"));
  g.push_back(row<frm_chn>("chn display list, click", "", 1, [](frm_chn& w) { click_next(w.ls_display); }, "CK1"));
  g.push_back(row<frm_chn>("chn limit data option, click", "", 1,
                           [](frm_chn& w) { click(unselected(w.rb_limit_data)); }, "LC1"));
  g.push_back(row<frm_chn>("chn first flag, click", "", 1, [](frm_chn& w) { click(w.cb_stuff[0]); }, "LC1"));
  g.push_back(row<frm_chn>("chn last flag, space", "", 1, [](frm_chn& w) { space_on(w.cb_stuff.back()); }, "LC1"));
  g.push_back(row<frm_chn>("chn high limit, typed", "", 1, [](frm_chn& w) { type_and_tab(w.txt_input[0], "12.5"); },
                           "HL1"));
  // System options.
  for (int i = 0; i < 3; ++i)
    g.push_back(row<frm_ss>("ss power-up list " + std::to_string(i) + ", click", "", 0,
                            [i](frm_ss& w) { click_next(w.ls_pu[static_cast<size_t>(i)]); }, "SS"));
  g.push_back(row<frm_ss>("ss power-up view, arrows", "", 0, [](frm_ss& w) { arrow_next(w.ls_pu[1]); }, "SS"));
  g.push_back(row<frm_ss>("ss power-up box, click", "", 0, [](frm_ss& w) { click(w.cb_pu[0]); }, "SS"));
  g.push_back(row<frm_ss>("ss system box, space", "", 0, [](frm_ss& w) { space_on(w.cb_ss[0]); }, "SS"));
  // Analog output sources.
  g.push_back(row<frm_anachn>("anachn output 1 source, click", "", 0,
                              [](frm_anachn& w) { click(unselected(w.rb_chn1)); }, "A1"));
  // Amplifier calibration (RONK; SOPT for the excitation list).
  g.push_back(row<frm_pexo>("pexo type list, click", "", 1, [](frm_pexo& w) { click_next(w.ls_list[0]); }, "CF1"));
  g.push_back(row<frm_pexo>("pexo type list, arrows", "", 1, [](frm_pexo& w) { arrow_next(w.ls_list[0]); }, "CF1"));
  g.push_back(row<frm_pexo>("pexo excitation list, click", "SOPT", 1, [](frm_pexo& w) { click_next(w.ls_list[1]); },
                            "CF1"));
  g.push_back(row<frm_pexo>("pexo full scale, typed", "", 1,
                            [](frm_pexo& w) { type_and_tab(w.txt_value[0], "4000"); }, "FS1"));
  // Frequency input.
  g.push_back(row<frm_fomy>("fomy threshold list, click", "FOMY", 1,
                            [](frm_fomy& w) { click_next(w.ls_threshold); }, "CF1"));
  g.push_back(row<frm_fomy>("fomy flag, click", "FOMY", 1, [](frm_fomy& w) { click(w.cb_flag[0]); }, "CF1"));
  g.push_back(row<frm_fomy>("fomy zero return, click", "FOMY", 1,
                            [](frm_fomy& w) { click(unselected(w.rb_zero_return)); }, "CF1"));
  g.push_back(row<frm_fomy>("fomy full scale, typed", "FOMY", 1,
                            [](frm_fomy& w) { type_and_tab(w.txt_value[0], "4000"); }, "FS1"));
  // Pulse counter (channel 2, WEPI): the lists a user sees.
  for (int i : {0, 1, 2, 3, 4})
    g.push_back(row<frm_wepi>("wepi list " + std::to_string(i) + ", click", "", 2,
                              [i](frm_wepi& w) { click_next(w.ls_wepi[static_cast<size_t>(i)]); }, "CF2"));
  g.push_back(row<frm_wepi>("wepi full scale, typed", "", 2,
                            [](frm_wepi& w) { type_and_tab(w.txt_value[0], "4000"); }, "FS2"));
  // Current amplifier.
  g.push_back(row<frm_ruxe>("ruxe range list, click", "RUXE", 1, [](frm_ruxe& w) { click_next(w.ls_range); }, "CF1"));
  // Its full scale is written at each key that leaves a valid number.
  g.push_back(row<frm_ruxe>("ruxe full scale, typed", "RUXE", 1,
                            [](frm_ruxe& w) { type_and_tab(w.txt_fullscale, "4000"); }, "FS1", 4));
  // Calculated channel (channel 3, CALC).
  g.push_back(row<frm_calc>("calc type list, click", "", 3, [](frm_calc& w) { click_entry(w.ls_calc_type, 3); },
                            "CF3"));
  g.push_back(row<frm_calc>("calc full scale, typed", "", 3, [](frm_calc& w) { type_and_tab(w.txt_fs, "4000"); },
                            "FS3"));
  g.push_back(row<frm_calc>("calc constant A, typed", "", 3,
                            [](frm_calc& w) { type_and_tab(w.txt_input[0], "2.5"); }, "CC3A"));
  // Logic I/O grids.
  g.push_back(row<frm_io>("io input action button, click", "", 1, [](frm_io& w) { click(w.btn_ia[0]); }, "IA1A"));
  g.push_back(row<frm_io>("io output event button, click", "", 1, [](frm_io& w) { click(w.btn_oe[0]); }, "OE1A"));
  // The patterns are written when Exit leaves.
  g.push_back(row<frm_patt>("patt definition button, click, then Exit", "", 0,
                            [](frm_patt& w) {
                              click(w.btn_pd[0]);
                              click(w.btn_exit);
                            },
                            "SPA"));
  return g;
}

class Gestures : public zelm_test::DialogFixture {
 protected:
  void module(int channel, const char* type) {
    if (!*type) return;
    line.unit('A').set_module_type(channel, type);
    reidentify();
  }
};

TEST_F(Gestures, EveryControlsGestureReachesTheInstrument) {
  for (const Gesture& g : gestures()) {
    SCOPED_TRACE(g.name);
    module(g.channel, g.module);
    if (g.channel) select(g.channel);
    std::unique_ptr<DialogFrame> w = g.open();
    std::vector<std::string> writes;
    run(*w, [&] {
      mark_sent();
      g.act(*w);
      dialogs::skip_restore_prompt = true;  // the amplifier dialog leaves without its question
      for (const std::string& s : sent_since())
        if (s.size() > g.key.size() && s.rfind(g.key, 0) == 0) writes.push_back(s);
    });
    EXPECT_EQ(writes.size(), g.writes) << "the gesture did not reach the wire as often as it should";
    // The instrument answers with the value written.
    if (!writes.empty()) {
      EXPECT_EQ(zlink::query(g.key, zlink::kDefaultTimeOut), writes.back().substr(g.key.size()));
    }
    dialogs::skip_restore_prompt = false;
    line.unit('A').set_module_type(1, "RONK");
    reidentify();
  }
}

// The access keys leave the dialog as the buttons do.
TEST_F(Gestures, AltLettersLeaveTheDialog) {
  struct Case {
    char letter;
    int next_requested;
  } cases[] = {{'x', 0}, {'n', 1}};
  for (const Case& c : cases) {
    select(1);
    frm_chn w;
    run(w, [&] {
      zelm_test::alt_key(&w, c.letter);
      EXPECT_FALSE(w.is_loaded()) << c.letter;
    });
    EXPECT_EQ(dialogs::next_channel_requested, c.next_requested) << c.letter;
  }
}

}  // namespace
}  // namespace dialogs
