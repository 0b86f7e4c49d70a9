// The frequency input calibration dialog against the simulator.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/frm_fomy.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"

namespace dialogs {
namespace {

using Lines = std::vector<std::string>;
using zelm_test::ScriptedBoxes;

class FrequencyInput : public zelm_test::DialogFixture {
 protected:
  // The recompute step answers after a short delay, well inside its time-out.
  void SetUp() override {
    DialogFixture::SetUp();
    unit().set_cal_delay_ms(20);
  }
  sim::Unit& unit() { return line.unit('A'); }
  // Channel 1 carries the frequency module on firmware `version`; the link
  // connects again so that its cached types and version follow.
  void open_on(const std::string& version) {
    unit().set_module_type(1, "FOMY");
    unit().set_identity("Model Z32A v" + version);
    zlink::disconnect_instrument();
    connect();
    unit().set_param("FS1", "5000");
    unit().set_param("CC1A", "1000");
    unit().set_param("CC1B", "250");
    unit().set_param("UN1", "rpm  ");
    // Comes last because it clears the trace and the sent mark: what sent() returns then begins
    // with the dialog's own load, not with the connection.
    select(1);
  }
};

// The low half of the top byte is rebuilt from 1 for lowest, 2 for inverted and 4 for filtered,
// and its 8 is cleared. Bits 8 to 15 take the input type unless it is -1. So 0xFFFFFFFF with type
// 2 and no flags becomes 0xF0FF02FF.
TEST(FomyWord, KeepsItsBitsAndAddsTheFourFields) {
  struct Case {
    uint32_t copy;
    bool inverted, filtered;
    int input_type;
    bool lowest;
    uint32_t word;
  } cases[] = {
      {0x00000000, false, false, 0, true, 0x01000000},  {0x01000000, false, false, 4, true, 0x01000400},
      {0x08FF12AB, true, false, -1, false, 0x02FF12AB},  // bit 27 lost, type 0x12 kept
      {0xFFFFFFFF, false, false, 2, false, 0xF0FF02FF}, {0x00000900, false, true, -1, false, 0x04000900},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        static_cast<uint32_t>(fomy_word(static_cast<int32_t>(c.copy), c.inverted, c.filtered, c.input_type, c.lowest)),
        c.word)
        << std::hex << c.copy;
}

// Constant B exists above 3.9; at or below 3.1 its box follows the full
// scale, in between it shows the full scale read at load.
TEST_F(FrequencyInput, FirmwareDecidesTheTransducerValueBox) {
  // Versions compare as numbers: 10.2 is above 3.9 although its text would sort before it. 3.9
  // itself still belongs to the firmware without constant B.
  struct Case {
    const char* version;
    bool reads_b;
    bool follows;
  } cases[] = {{"3.1", false, true}, {"3.5", false, false}, {"3.9", false, false}, {"10.2", true, false}};
  for (const Case& c : cases) {
    open_on(c.version);
    frm_fomy w;
    run(w, [&] {
      EXPECT_EQ(w.txt_value[2]->text(), c.reads_b ? "250" : "5000") << c.version;
      EXPECT_EQ(w.txt_value[2]->isEnabled(), c.reads_b) << c.version;
      mark_sent();
      // Leaving the full scale box sends the value, then CL1A for the recompute. On 3.1 the third
      // box changes to 6000 with it; on 3.5 it stays at the 5000 read during the load.
      enter(w.txt_value[0], "6000", w.txt_value[1]);
      EXPECT_EQ(sent_since(), (Lines{"FS16000", "CL1A"})) << c.version;
      EXPECT_EQ(w.txt_value[2]->text(), c.follows ? "6000" : c.reads_b ? "250" : "5000") << c.version;
    });
    // Whole lines are counted, so only the read of constant B matches: once above 3.9, and not at
    // all on older firmware, where the box is filled without it.
    const Lines loaded = sent();
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "CC1B"), c.reads_b ? 1 : 0) << c.version;
  }
}

TEST_F(FrequencyInput, LoadShowsTheWordAndTheUnitsAsReceived) {
  open_on("7.5");
  // Top byte 06 is 2 for inverted plus 4 for filtered; its 1 is clear, which checks the first zero
  // return option. The 03 selects row 3 of the threshold list.
  unit().set_param("CF1", "06000300");  // inverted, filtered, 1% of FS, 20mVp-p
  frm_fomy w;
  run(w, [&] {
    EXPECT_EQ(w.windowTitle(), "Calibrate CH1: Frequency Input Module (Model FOMY)");
    EXPECT_EQ(w.lb_unit[0]->text(), "rpm  ");
    EXPECT_EQ(w.lb_unit[1]->text(), "rpm  ");
    EXPECT_EQ(w.lb_unit[2]->text(), "Hz");
    EXPECT_EQ(w.txt_value[1]->text(), "1000");
    EXPECT_TRUE(w.cb_flag[0]->isChecked());
    EXPECT_TRUE(w.cb_flag[1]->isChecked());
    EXPECT_TRUE(w.rb_zero_return[0]->isChecked());
    EXPECT_EQ(w.ls_threshold->count(), 7);
    EXPECT_EQ(w.ls_threshold->currentItem()->text(), "20mVp-p");
    EXPECT_EQ(w.cb_flag[1]->text(), "Filtered ");
  });
  // Filling the flags, options and list from the word must not run their writes, so a load leaves
  // nothing but reads.
  EXPECT_EQ(sent(), (Lines{"FS1", "CC1A", "CC1B", "UN1", "CF1"}));
}

TEST_F(FrequencyInput, EachChoiceWritesTheWordAndRecomputes) {
  open_on("7.5");
  unit().set_param("CF1", "00000000");
  frm_fomy w;
  run(w, [&] {
    mark_sent();
    // The second zero return option sets the 1 in the top byte, so the word 00000000 goes out as
    // 01000000, eight hex digits after CF1.
    w.rb_zero_return[1]->click();
    EXPECT_EQ(sent_since(), (Lines{"CF101000000", "CL1A"}));
    w.ls_threshold->setCurrentRow(4);  // 50mVp-p
    EXPECT_EQ(sent_since(), (Lines{"CF101000400", "CL1A"}));
    // Two clicks send two whole words: inverted turns 01 into 03, then the first zero return
    // option takes the 1 away and leaves 02.
    w.cb_flag[0]->click();
    w.rb_zero_return[0]->click();
    EXPECT_EQ(sent_since(), (Lines{"CF103000400", "CL1A", "CF102000400", "CL1A"}));
    enter(w.txt_value[1], "+1e3", w.txt_value[2]);
    enter(w.txt_value[2], "12.50", w.txt_value[0]);
    EXPECT_EQ(sent_since(), (Lines{"CC1A1000", "CL1A", "CC1B12.5", "CL1A"}));
  });
  EXPECT_EQ(unit().param("CF1"), "02000400");
}

// Types 0x12 and 9 have no row in the seven-entry list, so nothing is selected and a click
// elsewhere writes the type back as read. In the first word the top byte loses its 8 and gains the
// 2 for inverted: 08FF12AB goes out as 02FF12AB.
TEST_F(FrequencyInput, FieldsOutsideTheDialogAndAnUnknownInputTypeAreKept) {
  struct Case {
    const char* word;
    const char* written;
  } cases[] = {{"08FF12AB", "CF102FF12AB"}, {"00000900", "CF102000900"}};
  for (const Case& c : cases) {
    open_on("7.5");
    unit().set_param("CF1", c.word);
    frm_fomy w;
    run(w, [&] {
      EXPECT_EQ(w.ls_threshold->selectedItems().size(), 0) << c.word;
      mark_sent();
      w.cb_flag[0]->click();
      EXPECT_EQ(sent_since(), (Lines{c.written, "CL1A"}));
    });
  }
}

TEST_F(FrequencyInput, ACancelledWriteIsStillFollowedByTheRecompute) {
  open_on("7.5");
  unit().set_param("CF1", "00000000");
  frm_fomy w;
  run(w, [&] {
    // Added after the load, which reads CF1 itself. Only commands starting with CF1 get ERR, so
    // CL1A is still answered normally.
    line.add_fault(sim::Fault(sim::FaultKind::error).for_unit('A').for_key("CF1").with_text("ERR"));
    ScriptedBoxes boxes;
    boxes.answer("Expected:\"OK\"", platform::kCancel);
    mark_sent();
    w.cb_flag[1]->click();
    EXPECT_EQ(sent_since(), (Lines{"CF104000000", "CL1A"}));
    // With the fault gone, the next click shows what the dialog kept: 4 from the cancelled filter
    // click plus 2 for inverted gives 06. Starting again from the unit's unchanged word would give
    // 02.
    line.clear_faults();
    // The copy holds the word that was meant.
    w.cb_flag[0]->click();
    EXPECT_EQ(sent_since(), (Lines{"CF106000000", "CL1A"}));
  });
}

TEST_F(FrequencyInput, ARefusedNumberWritesNothing) {
  open_on("7.5");
  frm_fomy w;
  run(w, [&] {
    ScriptedBoxes boxes;
    boxes.answer("Number must be > 0", platform::kOk);
    mark_sent();
    // The focus is already on its way to Next when the 0 is refused; it has to come back to the
    // box.
    enter(w.txt_value[0], "0", w.btn_next);
    EXPECT_EQ(sent_since(), Lines{});
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Input error");
    EXPECT_TRUE(w.txt_value[0]->hasFocus());
    w.txt_value[0]->setText("5000");  // so that leaving writes it
  });
}

TEST_F(FrequencyInput, LockedShowsEverythingAndWritesNothing) {
  lock();
  open_on("7.5");
  unit().set_param("CF1", "01000000");
  frm_fomy w;
  run(w, [&] {
    for (QWidget* c :
         std::initializer_list<QWidget*>{w.txt_value[0], w.txt_value[1], w.txt_value[2], w.cb_flag[0], w.cb_flag[1],
                                         w.ls_threshold, w.rb_zero_return[0], w.rb_zero_return[1]})
      EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(w.rb_zero_return[1]->isChecked());
    EXPECT_EQ(w.txt_value[2]->text(), "250");
    EXPECT_TRUE(w.btn_next->isEnabled());
    // Even a change made by the code writes nothing.
    w.cb_flag[0]->setChecked(true);
    w.btn_next->press();
  });
  EXPECT_EQ(sent(), (Lines{"FS1", "CC1A", "CC1B", "UN1", "CF1"}));
  EXPECT_EQ(dialogs::next_channel_requested, 1);
}

TEST_F(FrequencyInput, TheCloseBoxClosesAndF12ShowsTheTechnicalInformation) {
  open_on("7.5");
  frm_fomy w;
  zelm_test::ScriptedMessages messages;
  messages.answer("", 0);
  run(w, [&] {
    QTest::keyClick(w.txt_value[1], Qt::Key_F12);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].font_name, "Courier New");
    w.close();
    EXPECT_FALSE(w.is_loaded());
  });
  EXPECT_EQ(dialogs::next_channel_requested, 0);
}

}  // namespace
}  // namespace dialogs
