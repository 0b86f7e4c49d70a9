// The pulse counter calibration dialog against the simulator (channel 2 of
// unit "A" carries the counter).
#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>

#include "dialogs/frm_wepi.h"
#include "library/colour.h"
#include "library/fingerprint.h"
#include "library/layout_kit.h"
#include "library/settings.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace dialogs {
namespace {

using Lines = std::vector<std::string>;

// The first technician code: levels 31, bits 0 to 4.
void technician_on() {
  // The list of fingerprints is split at white space and its first entry is taken. It must be
  // saved before load_tech_mode() runs, so that the mode is loaded from the new setting.
  std::istringstream in(library::tech_code_fingerprints());
  std::string fp;
  in >> fp;
  library::save_setting("QEL-Shared", "Settings", "Tech Mode", fp);
  zlink::load_tech_mode();
}

// A Qt list can have a current item that is not selected, so both are checked. The empty string
// stands for a list that shows no entry.
QString shown(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? item->text() : QString();
}

double bottom(const QWidget* w) { return library::top(w) + library::height(w); }

class PulseCounter : public zelm_test::DialogFixture {
 protected:
  // The recompute step answers after a short delay, well inside its time-out.
  void SetUp() override {
    DialogFixture::SetUp();
    unit().set_cal_delay_ms(20);
  }
  // Hides the fixture's own unit() so that the tests here address unit "A", which carries the
  // counter on channel 2.
  sim::Unit& unit() { return line.unit('A'); }
  // Call this before the dialog is run, since the dialog reads the word as it loads.
  void open_with(const char* word) {
    unit().set_param("CF2", word);
    select(2);
  }
};

// From low to high the fields are bit 15, bits 16-17 (list 0), bit 18 (list 7), bit 19 (list 1),
// bits 20-21 (list 3), bits 22-23 (list 2), bits 24-27 (list 4) and bit 28. Lists 5 and 6 share
// bits 15 and 28. An entry of -1 means nothing is selected, and its field is then taken from the
// word read. In the third case 9 in bits 24-27 gives 09000000 and 2 in bits 22-23 gives 00800000.
TEST(WepiWord, TheEightFieldsAloneOrTheFieldAsRead) {
  struct Case {
    std::array<int, kWepiLists> entries;
    uint32_t read;
    uint32_t word;
  } cases[] = {
      {{3, 0, 0, 0, 0, 0, 0, 0}, 0x80000001, 0x00030000},
      {{0, 0, 0, 2, 0, 0, 0, 0}, 0, 0x00200000},
      {{1, 1, 2, 1, 9, 1, 1, 1}, 0, 0x199D8000},
      {{0, 0, -1, -1, -1, 0, 0, 0}, 0xEFFF7FFF, 0x0FF00000},  // fields without an entry kept
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(wepi_word(c.entries, static_cast<int32_t>(c.read))), c.word) << std::hex << c.word;
}

TEST_F(PulseCounter, WordZeroShowsTheFirstEntries) {
  for (bool technician : {false, true}) {
    if (technician) technician_on();
    open_with("00000000");
    frm_wepi w;
    run(w, [&] {
      EXPECT_EQ(w.windowTitle(), "Calibrate CH2: Up/Down Counter Module (Model WEPI)");
      const QStringList expected = {"1x (Quadrature)", "B leads A", "Ignored", "TTL High Resets",
                                    "Leading Edge",    "Level",     "Linear",  "Rising Edge"};
      for (int i = 0; i < kWepiLists; ++i) EXPECT_EQ(shown(w.ls_wepi[static_cast<size_t>(i)]), expected[i]) << i;
      // Lists 1 and 7 are alternatives chosen by list 0; quadrature counting shows the direction
      // and hides the count edge.
      EXPECT_TRUE(w.ls_wepi[1]->isVisible());
      EXPECT_FALSE(w.ls_wepi[7]->isVisible());
      EXPECT_EQ(w.lb_wepi[1]->text(), "+ Direction");
      for (size_t i : {5u, 6u}) {
        EXPECT_EQ(w.ls_wepi[i]->isVisible(), technician);
        EXPECT_EQ(w.lb_wepi[i]->isVisible(), technician);
        EXPECT_EQ(library::back_colour(w.ls_wepi[i]), library::bgr_colour(zlink::tech_key_colour()));
      }
      // Ten entries in a field of four bits leave the values 10 to 15 without one.
      EXPECT_EQ(w.ls_wepi[4]->count(), 10);
      EXPECT_TRUE(w.ls_wepi[4]->isEnabled());
    });
    EXPECT_EQ(sent(), (Lines{"FS2", "CC2A", "CC2B", "UN2", "CF2"}));
  }
}

TEST_F(PulseCounter, EventCountingShowsTheCountEdgeInPlaceOfTheDirection) {
  open_with("00000000");
  frm_wepi w;
  run(w, [&] {
    // Both lists stand in the same place, so exactly one of them may be visible at a time.
    EXPECT_EQ(library::top(w.ls_wepi[7]), library::top(w.ls_wepi[1]));
    EXPECT_EQ(library::left(w.lb_wepi[7]), library::left(w.lb_wepi[1]));
    mark_sent();
    w.ls_wepi[0]->setCurrentRow(3);
    // Row 3 of list 0 is 3 in bits 16-17. Every write of the word is followed by CL2A, the
    // recompute step.
    EXPECT_EQ(sent_since(), (Lines{"CF200030000", "CL2A"}));
    EXPECT_FALSE(w.ls_wepi[1]->isVisible());
    EXPECT_FALSE(w.lb_wepi[1]->isVisible());
    EXPECT_TRUE(w.ls_wepi[7]->isVisible());
    EXPECT_EQ(w.lb_wepi[7]->text(), "Count Edge");
    w.ls_wepi[7]->setCurrentRow(1);
    EXPECT_EQ(sent_since(), (Lines{"CF200070000", "CL2A"}));
    w.ls_wepi[0]->setCurrentRow(2);
    EXPECT_TRUE(w.ls_wepi[1]->isVisible());
    // Back in a quadrature mode bits 16-17 hold 2, while bit 18 from the count edge list, now
    // hidden, stays set: 20000 plus 40000 is 60000.
    EXPECT_FALSE(w.ls_wepi[7]->isVisible());
    // The hidden list's field is written as it stands.
    EXPECT_EQ(sent_since(), (Lines{"CF200060000", "CL2A"}));
  });
}

TEST_F(PulseCounter, AnIgnoredResetSignalGreysTheResetPosition) {
  open_with("03000000");  // reset position "A and /B"
  frm_wepi w;
  run(w, [&] {
    mark_sent();
    w.ls_wepi[3]->setCurrentRow(2);
    // The reset signal goes to bits 20-21 (2 gives 00200000), and the 3 in bits 24-27 stays
    // although its list is greyed. Greying must not clear the selection, or the position would be
    // lost when the signal is used again.
    EXPECT_EQ(sent_since(), (Lines{"CF203200000", "CL2A"}));
    EXPECT_FALSE(w.ls_wepi[4]->isEnabled());
    EXPECT_FALSE(w.lb_wepi[4]->isEnabled());
    EXPECT_EQ(shown(w.ls_wepi[4]), "A and /B");
    w.ls_wepi[3]->setCurrentRow(1);
    EXPECT_TRUE(w.ls_wepi[4]->isEnabled());
    EXPECT_TRUE(w.lb_wepi[4]->isEnabled());
  });
  // Opened with the reset signal ignored, the position starts greyed.
  open_with("00200000");
  // A second dialog is needed because the first greyed the list on a change, while this one has to
  // do it from the word read at load.
  frm_wepi again;
  run(again, [&] {
    EXPECT_FALSE(again.ls_wepi[4]->isEnabled());
    EXPECT_FALSE(again.lb_wepi[4]->isEnabled());
  });
}

TEST_F(PulseCounter, BitsOutsideTheFieldsGoAndFieldsWithoutAnEntryStay) {
  struct Case {
    const char* word;
    int list;
    const char* written;
  } cases[] = {
      {"80000001", 1, "CF200080000"},
      {"0C000000", 0, "CF20C010000"},  // reset position 12
      {"00F00000", 0, "CF200F10000"},  // reset-arm 3, reset 3
  };
  // Bits 31 and 0 belong to no field and drop out, leaving just the new bit 19. In the other two
  // cases the values 12 and 3 have no entry, so they are kept while list 0 adds 00010000.
  for (const Case& c : cases) {
    open_with(c.word);
    frm_wepi w;
    run(w, [&] {
      mark_sent();
      w.ls_wepi[static_cast<size_t>(c.list)]->setCurrentRow(1);
      EXPECT_EQ(sent_since(), (Lines{c.written, "CL2A"})) << c.word;
    });
  }
}

// Without technician bit 0 the grid ends below Reset Position; with it
// below Type. Either way the hidden fields are written from their entries.
TEST_F(PulseCounter, TheGridAndTheButtonsFollowTheTechnicianMode) {
  for (bool technician : {false, true}) {
    if (technician) technician_on();
    // 10008000 sets bits 28 and 15, the two fields of the technician lists, so the write at the
    // end shows whether they survive when those lists are hidden.
    open_with("10008000");
    frm_wepi w;
    run(w, [&] {
      const double m = library::layout_margin();
      const double last = technician ? bottom(w.ls_wepi[6]) : bottom(w.ls_wepi[4]);
      const double px = library::twips_per_pixel();
      EXPECT_NEAR(library::scale_height(&w), last + 5 * m, px) << technician;
      // The form is as wide as the third column and a margin, or wider if its caption needs more
      // room.
      EXPECT_NEAR(library::scale_width(&w),
                  std::max(library::left(w.ls_wepi[2]) + library::width(w.ls_wepi[2]) + m,
                           library::caption_scale_width(&w)),
                  px);
      EXPECT_NEAR(bottom(w.btn_exit), library::scale_height(&w) - m, px);
      EXPECT_NEAR(bottom(w.btn_next), library::top(w.btn_exit) - m, px);
      EXPECT_NEAR(library::left(w.btn_next), library::left(w.btn_exit), px);
      // Columns are 1700 twips wide with a margin before each, so the third starts after three
      // margins and two columns.
      EXPECT_NEAR(library::left(w.ls_wepi[2]), 3 * m + 2 * 1700, px);
      EXPECT_NEAR(library::width(w.ls_wepi[5]), 1700, px);
      EXPECT_GT(library::top(w.lb_wepi[6]), library::top(w.ls_wepi[4]));
      // Rows of the grid: the lists of a row share their tops.
      EXPECT_EQ(library::top(w.ls_wepi[3]), library::top(w.ls_wepi[5]));
      EXPECT_NEAR(library::top(w.lb_wepi[3]), bottom(w.ls_wepi[0]), px);
      // Lists are their entries and half a row high.
      const double row = library::height(w.ls_wepi[0]) / 4;
      EXPECT_NEAR(library::height(w.ls_wepi[4]), 10.5 * row, px);
      mark_sent();
      w.ls_wepi[0]->setCurrentRow(1);
      EXPECT_EQ(sent_since(), (Lines{"CF210018000", "CL2A"})) << technician;
    });
  }
}

TEST_F(PulseCounter, ExitByItsAccessKeyWritesTheEditedBoxFirst) {
  open_with("00000000");
  frm_wepi w;
  run(w, [&] {
    mark_sent();
    w.txt_value[0]->setFocus(Qt::TabFocusReason);
    w.txt_value[0]->selectAll();
    QTest::keyClicks(w.txt_value[0], "1234");
    // Alt+X leaves without the user first tabbing out of the box, so the pending 1234 has to be
    // written on the way out. FS21234 is the command FS2 followed by 1234.
    QTest::keyClick(w.txt_value[0], Qt::Key_X, Qt::AltModifier);
    EXPECT_FALSE(w.is_loaded());
  });
  EXPECT_EQ(sent_since(), (Lines{"FS21234", "CL2A"}));
  EXPECT_EQ(dialogs::next_channel_requested, 0);
}

TEST_F(PulseCounter, NumberBoxesWriteAndRecompute) {
  open_with("00000000");
  frm_wepi w;
  run(w, [&] {
    mark_sent();
    enter(w.txt_value[1], "4096", w.txt_value[2]);
    enter(w.txt_value[2], "360.0", w.txt_value[0]);
    // The number is sent in its shortest form, so 360.0 goes out as 360.
    EXPECT_EQ(sent_since(), (Lines{"CC2A4096", "CL2A", "CC2B360", "CL2A"}));
    zelm_test::ScriptedBoxes boxes;
    // The answer is scripted before the entry because the message appears while enter() is still
    // running.
    boxes.answer("Number must be > 0", platform::kOk);
    enter(w.txt_value[0], "-5", w.btn_next);
    EXPECT_EQ(sent_since(), Lines{});
    EXPECT_EQ(boxes.shown().size(), 1u);
    // Puts a valid number back in place of the refused -5 before run() ends the dialog.
    w.txt_value[0]->setText("5");
  });
}

TEST_F(PulseCounter, LockedShowsEverythingWritesNothingAndHasNoCloseBox) {
  lock();
  open_with("00300000");  // reset signal 3: no entry
  frm_wepi w;
  run(w, [&] {
    for (QListWidget* list : w.ls_wepi) EXPECT_FALSE(list->isEnabled());
    for (library::TextBox* box : w.txt_value) EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(shown(w.ls_wepi[3]), "");
    // Only reset signal 2 greys the position label. The value 3 has no entry and leaves it
    // enabled, even under the lock.
    EXPECT_TRUE(w.lb_wepi[4]->isEnabled());
    w.ls_wepi[0]->setCurrentRow(2);  // by the code: still nothing written
    // While locked, close() leaves the dialog loaded, so the test goes out by the Next button,
    // which requests channel step 1 where Exit leaves 0.
    w.close();
    EXPECT_TRUE(w.is_loaded());
    w.btn_next->press();
  });
  EXPECT_EQ(sent(), (Lines{"FS2", "CC2A", "CC2B", "UN2", "CF2"}));
  EXPECT_EQ(dialogs::next_channel_requested, 1);
}

}  // namespace
}  // namespace dialogs
