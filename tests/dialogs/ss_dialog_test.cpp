// The system options dialog against the simulator.
#include <gtest/gtest.h>

#include "dialogs/frm_ss.h"
#include "library/colour.h"
#include "library/layout_kit.h"
#include "link/command_set.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/support/gestures.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/technician_code.h"

namespace dialogs {
namespace {

using Lines = std::vector<std::string>;

// Technician code 0: level 31, bit 0 among them.
void technician_bit0() { zelm_test::use_technician_code(0); }

// The fixture adds nothing and only names the suite. GoogleTest does not allow TEST and TEST_F in
// one suite, so the plain version checks stand under SystemOptionsGates.
class SystemOptions : public zelm_test::DialogFixture {};

// Both gates are exclusive: 4.0 does not pass the first and 6.1 does not pass the second, while
// 4.01 and 6.11 do. The 10.2 row would fail if versions were compared as text, since "1" sorts
// before "4" and "6". An empty version passes neither.
TEST(SystemOptionsGates, CompareTheVersionAsANumber) {
  struct Case {
    const char* version;
    bool state_machine, line_feed_end;
  } cases[] = {{"4", false, false},  {"4.0", false, false}, {"4.01", true, false}, {"6.1", true, false},
               {"6.11", true, true}, {"6.3", true, true},   {"10.2", true, true},  {"", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(zlink::version_above(c.version, zlink::gate::state_machine), c.state_machine) << c.version;
    EXPECT_EQ(zlink::version_above(c.version, zlink::gate::line_feed_end), c.line_feed_end) << c.version;
    EXPECT_EQ(shows_state_machine(c.version), c.state_machine) << c.version;
    EXPECT_EQ(shows_line_feed_end(c.version), c.line_feed_end) << c.version;
  }
}

// "0C4B": test mode, view 1, channel 1, data 2, backlight, no logo.
TEST_F(SystemOptions, ShowsTheWordAsReadAndWritesNothingAtLoad) {
  // 0C4B is 0000 1100 0100 1011 in bits. Bits 1-2 hold the view (1), bits 3-4 the channel (1,
  // shown as CH2) and bits 5-7 the data (2). Bit 10 is cb_ss[3], and bits 0 and 11 are the two
  // power-up boxes.
  unit().set_param("SS", "0C4B");
  // The pass without technician mode has to come first, because nothing in the loop switches the
  // mode off again.
  for (bool technician : {false, true}) {
    if (technician) technician_bit0();
    line.clear_trace();
    frm_ss w;
    run(w, [&] {
      EXPECT_EQ(w.windowTitle(), "System Options");
      EXPECT_TRUE(w.cb_pu[0]->isChecked());
      EXPECT_EQ(w.ls_pu[1]->currentItem()->text(), "Limit Status Display");
      EXPECT_EQ(w.ls_pu[2]->currentItem()->text(), "CH2");
      EXPECT_EQ(w.ls_pu[0]->currentItem()->text(), "Min data");
      EXPECT_TRUE(w.cb_ss[3]->isChecked());
      EXPECT_TRUE(w.cb_pu[1]->isChecked());
      for (size_t i : {0u, 1u, 2u, 4u, 5u}) EXPECT_FALSE(w.cb_ss[i]->isChecked()) << i;
      // Technician mode decides only whether this box is seen. It is filled from the word either
      // way, which matters because a change of another control writes the whole word.
      EXPECT_EQ(w.cb_pu[1]->isVisible(), technician);
      if (technician) {
        EXPECT_EQ(library::back_colour(w.cb_pu[1]), library::bgr_colour(zlink::tech_key_colour()));
      }
      EXPECT_EQ(w.lb_contrast->text(), "Contrast=50");
      EXPECT_EQ(w.sl_contrast->minimum(), 1);
      EXPECT_EQ(w.sl_contrast->maximum(), 100);
    });
    EXPECT_EQ(sent(), (Lines{"SS", "CT"})) << technician;
  }
}

// The row of an entry is the number written to its field, so moving or inserting an entry would
// change what a stored word means. "Tare data", for instance, is row 5 and goes out as 5 in bits
// 5-7.
TEST_F(SystemOptions, ListsHoldTheirEntriesInOrder) {
  frm_ss w;
  run(w, [&] {
    auto texts = [](const QListWidget* list) {
      QStringList t;
      for (int i = 0; i < list->count(); ++i) t << list->item(i)->text();
      return t;
    };
    EXPECT_EQ(texts(w.ls_pu[0]),
              (QStringList{"Current data", "Max data", "Min data", "Spread data", "Held data", "Tare data"}));
    EXPECT_EQ(texts(w.ls_pu[1]),
              (QStringList{"2 Channel Display", "Limit Status Display", "I/O Status Display", "1 Channel Display"}));
    EXPECT_EQ(texts(w.ls_pu[2]), (QStringList{"CH1", "CH2", "CH3"}));
    EXPECT_EQ(w.cb_ss[1]->text(), "&Max/Mins under I/O control ");
    EXPECT_EQ(w.fr_power_up->title(), "Power &Up Settings");
  });
}

TEST_F(SystemOptions, AChangeWritesTheWholeWordThenTheContrast) {
  unit().set_param("SS", "0000");
  unit().set_param("CT", "32");
  line.clear_trace();
  frm_ss w;
  run(w, [&] {
    mark_sent();
    w.cb_ss[0]->click();
    // cb_ss[0] is bit 12, and the contrast is sent in hex, so 50 goes out as 32. Each sent_since()
    // covers only what was sent after the previous call.
    EXPECT_EQ(sent_since(), (Lines{"SS1000", "CT32"}));
    w.ls_pu[1]->setCurrentRow(3);  // 1 Channel Display
    w.ls_pu[0]->setCurrentRow(5);  // Tare data
    w.cb_ss[5]->click();           // shown on 7.5
    // The word builds up one field at a time: 1000 plus view 3 in bits 1-2 (6) is 1006, plus data
    // 5 in bits 5-7 (A0) is 10A6, plus bit 14 (4000) is 50A6.
    EXPECT_EQ(sent_since(), (Lines{"SS1006", "CT32", "SS10A6", "CT32", "SS50A6", "CT32"}));
  });
  EXPECT_EQ(unit().param("SS"), "50A6");
}

// Each value the slider reports while the user moves it is one write.
TEST_F(SystemOptions, TheSliderWritesEachStepWithoutTheWord) {
  frm_ss w;
  run(w, [&] {
    // The commands expected below count up from 50, so any other start value ends the steps here.
    ASSERT_EQ(w.sl_contrast->value(), 50);
    w.sl_contrast->setFocus(Qt::TabFocusReason);
    mark_sent();
    for (int i = 0; i < 3; ++i) QTest::keyClick(w.sl_contrast, Qt::Key_Right);
    EXPECT_EQ(sent_since(), (Lines{"CT33", "CT34", "CT35"}));
    EXPECT_EQ(w.lb_contrast->text(), "Contrast=53");
    w.cb_ss[2]->click();
    // A change of the word carries the contrast the slider has reached (53, hex 35), not the 50
    // read at load.
    EXPECT_EQ(sent_since(), (Lines{"SS0500", "CT35"}));
  });
  EXPECT_EQ(unit().param("CT"), "35");
}

// Values without an entry, or outside the slider, go back as they were read.
TEST_F(SystemOptions, ValuesWithoutAControlAreWrittenBackAsRead) {
  // Power-up data 6 and channel 3: the data field is not all ones, so that
  // a field written as "no entry" (-1) would differ from the field read.
  unit().set_param("SS", "00D8");
  unit().set_param("CT", "C8");    // 200
  line.clear_trace();
  frm_ss w;
  run(w, [&] {
    // 00D8 has 6 in bits 5-7 and 3 in bits 3-4. The lists end at rows 5 and 2, so neither has a
    // selected entry and selected_entry() gives -1.
    EXPECT_EQ(selected_entry(w.ls_pu[0]), -1);
    EXPECT_EQ(selected_entry(w.ls_pu[2]), -1);
    EXPECT_EQ(selected_entry(w.ls_pu[1]), 0);
    // The slider stops at its maximum of 100 although the unit holds 200. The value read has to be
    // kept apart from the slider, or the next write would turn C8 into 64.
    EXPECT_EQ(w.sl_contrast->value(), 100);
    EXPECT_EQ(w.lb_contrast->text(), "Contrast=100");
    mark_sent();
    {
      // The unit refuses the contrast it holds: its refusal is the link's.
      zelm_test::ScriptedBoxes boxes;
      boxes.answer("in response to \"ACTC8\"", platform::kIgnore).answer("Sent    :CTC8", platform::kCancel);
      zelm_test::click(w.cb_ss[3]);
      EXPECT_EQ(boxes.pending(), 0u);
    }
    // Only bit 10 is added to 00D8, and the contrast is still the C8 that was read. CTC8 is on the
    // wire three times by the time both boxes are answered.
    EXPECT_EQ(sent_since(), (Lines{"SS04D8", "CTC8", "CTC8", "CTC8"}));
    w.sl_contrast->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.sl_contrast, Qt::Key_Left);
    zelm_test::click(w.cb_ss[3]);
    // Once the user moves the slider, its own value replaces the one read: 100 less one step is
    // 99, hex 63. The fields without an entry still keep their 6 and 3.
    EXPECT_EQ(sent_since(), (Lines{"CT63", "SS00D8", "CT63"}));
  });
}

TEST_F(SystemOptions, FirmwareDecidesTheGatedBoxesAndWhereExitStands) {
  struct Case {
    const char* identity;
    bool state_machine, line_feed_end;
    // Index in cb_ss of the lowest box still shown; the position of Exit and the height of the
    // form are measured from it.
    size_t last_box;
  } cases[] = {{"Model Z32A v4.0", false, false, 3},
               {"Model Z32A v6.1", true, false, 4},
               {"Model Z32A v6.3", true, true, 5},
               {"Model Z32A v10.2", true, true, 5}};
  for (const Case& c : cases) {
    firmware(c.identity);
    frm_ss w;
    run(w, [&] {
      EXPECT_EQ(w.cb_ss[4]->isVisible(), c.state_machine) << c.identity;
      EXPECT_EQ(w.cb_ss[5]->isVisible(), c.line_feed_end) << c.identity;
      QCheckBox* last = w.cb_ss[c.last_box];
      const double bottom = library::top(last) + library::height(last);
      EXPECT_NEAR(library::top(w.btn_exit) + library::height(w.btn_exit), bottom, library::twips_per_pixel());
      EXPECT_NEAR(library::scale_height(&w), bottom + library::layout_margin(), library::twips_per_pixel());
      EXPECT_NEAR(library::left(w.btn_exit), 5880, library::twips_per_pixel());
    });
  }
}

// After the box is checked the unit ends its replies with LF; the link
// still reads them.
TEST_F(SystemOptions, LineFeedEndsAreReadToo) {
  // Bit 14 is cb_ss[5], so the first click turns 0000 into 4000 and the second, on bit 12, makes
  // 5000. That second write is the one whose replies have to be read with the new line end.
  unit().set_param("SS", "0000");
  line.clear_trace();
  frm_ss w;
  run(w, [&] {
    w.cb_ss[5]->click();
    EXPECT_EQ(unit().line_end(), "\n");
    mark_sent();
    w.cb_ss[0]->click();
    EXPECT_EQ(sent_since(), (Lines{"SS5000", "CT32"}));
    EXPECT_EQ(zlink::link_error(), "");
  });
  EXPECT_EQ(unit().param("SS"), "5000");
  EXPECT_EQ(line.trace().back().bytes, "OK\n");
}

TEST_F(SystemOptions, LockedShowsTheValuesAndWritesNothing) {
  lock();
  technician_bit0();
  unit().set_param("SS", "0C4B");
  line.clear_trace();
  frm_ss w;
  run(w, [&] {
    for (QWidget* c : std::initializer_list<QWidget*>{w.sl_contrast, w.ls_pu[0], w.ls_pu[2], w.cb_ss[0], w.cb_ss[5],
                                                      w.cb_pu[0], w.cb_pu[1]})
      EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(w.cb_ss[3]->isChecked());
    EXPECT_TRUE(w.btn_exit->isEnabled());
    // Qt emits change signals for a disabled control too when code sets its value, so greying
    // alone would not stop a write. These two changes check that the lock itself does.
    w.cb_ss[0]->setChecked(true);
    w.sl_contrast->setValue(70);
    w.close();  // the close box leaves like Exit
    EXPECT_FALSE(w.is_loaded());
  });
  EXPECT_EQ(sent(), (Lines{"SS", "CT"}));
}

}  // namespace
}  // namespace dialogs
