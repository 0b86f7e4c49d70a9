// The amplifier calibration dialog's steps, value boxes and leaving,
// against the simulator.
#include <gtest/gtest.h>

#include "dialogs/frm_pexo.h"
#include "link/modelzelm.h"
#include "tests/dialogs/pexo_fixture.h"
#include "tests/support/gestures.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/sim_line.h"

namespace dialogs {
namespace {

using zelm_test::Lines;
using zelm_test::ScriptedBoxes;
using zelm_test::ScriptedMessages;
using zelm_test::WaitWatch;

class PexoSteps : public zelm_test::CalibrationFixture {
 protected:
  void SetUp() override {
    CalibrationFixture::SetUp();
    unit().set_cal_delay_ms(150);
  }
  // The "CL" commands sent since the last look.
  Lines steps_since() {
    Lines steps;
    for (const std::string& s : sent_since())
      if (s.rfind("CL", 0) == 0) steps.push_back(s);
    return steps;
  }
};

// A load calibration clears its steps one by one; once none is pending the
// dialog closes without a question.
TEST_F(PexoSteps, LoadZeroThenPlusClearThePendingSteps) {
  channel_1("RONK", "02050000");  // Load-Pos/Neg
  frm_pexo w;
  ScriptedMessages messages;
  messages.answer("Please unload the transducer", 0)
      .answer("Zero Calibration Done", 0)
      .answer("Please put a + load on the transducer", 0)
      .answer("Plus Calibration Done", 0);
  bool exit_taken = false;
  WaitWatch watch(&w, [&] {
    // The dialog takes no click while a step runs.
    QTest::mouseClick(w.btn_exit, Qt::LeftButton);
    w.btn_pexo_cal[2]->click();
    exit_taken = !w.is_loaded();
  });
  run(w, [&] {
    EXPECT_EQ(w.pending_cal_steps(), 0);
    w.ls_list[0]->setCurrentRow(3);  // Load-Positive
    EXPECT_EQ(w.pending_cal_steps(), 3);
    w.ls_list[0]->setCurrentRow(2);
    EXPECT_TRUE(dialogs::analog_adjust_pending);
    dialogs::analog_adjust_pending = false;
    mark_sent();
    w.btn_pexo_cal[0]->press();
    EXPECT_EQ(w.pending_cal_steps(), 2);
    EXPECT_TRUE(dialogs::analog_adjust_pending);
    EXPECT_EQ(w.focusWidget(), w.btn_pexo_cal[1]);
    EXPECT_TRUE(w.isEnabled());
    w.btn_pexo_cal[1]->press();
    EXPECT_EQ(w.pending_cal_steps(), 0);
    EXPECT_EQ(w.focusWidget(), w.btn_pexo_cal[2]);
    EXPECT_EQ(steps_since(), (Lines{"CL1A", "CL1B"}));
    w.btn_exit->press();
    EXPECT_FALSE(w.is_loaded());
  });
  EXPECT_FALSE(exit_taken);
  EXPECT_FALSE(watch.dialog_enabled_meanwhile);
  EXPECT_EQ(watch.boxes, (Lines{"CALIBRATION|Adjusting zero -- Please wait|CL1A",
                                "CALIBRATION|Doing the plus calibration -- Please wait|CL1B"}));
  EXPECT_EQ(messages.pending(), 0u);
  EXPECT_EQ(messages.shown()[0].buttons, "OK|Cancel");
}

// Shunt, remote and mV/V types run zero, plus and minus from the one button
// (positive only: zero and plus), and clear every pending step.
TEST_F(PexoSteps, OneButtonRunsTheWholeSequence) {
  struct Case {
    const char* module;
    int type;
    Lines steps;
    Lines boxes;
  } cases[] = {
      {"RONK",
       0,
       {"CL1A", "CL1B", "CL1C"},
       {"Zero Calibration|Adjusting zero -- Please wait|CL1A",
        "+ Calibration|Doing the plus calibration -- Please wait|CL1B",
        "- Calibration|Doing the minus calibration -- Please wait|CL1C"}},
      {"ROMB", 1, {"CL1A", "CL1B"}, {}},
      {"RONT", 5, {"CL1A", "CL1B"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    channel_1(c.module, "00050000");
    frm_pexo w;
    ScriptedMessages messages;
    messages.answer("Please unload the transducer", 0).answer("Channel Calibration Done", 0);
    WaitWatch watch(&w);
    run(w, [&] {
      w.ls_list[0]->setCurrentRow(c.type == 0 ? 1 : c.type);
      w.ls_list[0]->setCurrentRow(c.type);
      EXPECT_EQ(w.pending_cal_steps(), 3);
      mark_sent();
      w.btn_pexo_cal[0]->press();
      EXPECT_EQ(steps_since(), c.steps);
      EXPECT_EQ(w.pending_cal_steps(), 0);
    });
    if (!c.boxes.empty()) {
      EXPECT_EQ(watch.boxes, c.boxes);
    }
    EXPECT_EQ(messages.pending(), 0u);
  }
}

// A step whose reply is not "OK" gives no "Done" and leaves the steps
// pending; in the one-button sequence it ends the sequence.
TEST_F(PexoSteps, AFailedStepLeavesTheStepsPending) {
  struct Case {
    const char* cal_flags;
    const char* failing;
    size_t button;
    Lines steps;
  } cases[] = {
      {"02050000", "CL1A", 0, {"CL1A", "CL1A", "CL1A"}},  // three attempts, then Ignore
      {"00050000", "CL1B", 0, {"CL1A", "CL1B", "CL1B", "CL1B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    channel_1("RONK", c.cal_flags);
    line.add_fault(zelm_test::fault(sim::FaultKind::error, c.failing, 3));
    frm_pexo w;
    ScriptedMessages messages;
    messages.answer("Please unload the transducer", 0).answer("Channel not calibrated.", 1);
    ScriptedBoxes boxes;
    boxes.answer("Zelm Error", platform::kIgnore);
    run(w, [&] {
      w.txt_value[0]->setText("9000");  // a change: steps pending
      dialogs::analog_adjust_pending = false;
      mark_sent();
      w.btn_pexo_cal[c.button]->press();
      EXPECT_EQ(steps_since(), c.steps);
      EXPECT_EQ(w.pending_cal_steps(), 3);
      EXPECT_TRUE(dialogs::analog_adjust_pending);
      EXPECT_TRUE(w.isEnabled());
      EXPECT_NE(w.focusWidget(), w.btn_pexo_cal[1]);  // no focus move after a link error
      zlink::set_link_error("");
      w.btn_exit->press();  // still pending: asked, and "No" stays
      EXPECT_TRUE(w.is_loaded());
      dialogs::skip_restore_prompt = true;
    });
    dialogs::skip_restore_prompt = false;
    ASSERT_EQ(messages.shown().size(), 2u);  // no "Done" between the question and the leave
    EXPECT_EQ(messages.shown()[1].prompt.rfind("Channel not calibrated.", 0), 0u);
    line.clear_faults();
  }
}

// Cancel in the question skips the step; the focus still moves on and the
// analog outputs are still to be readjusted.
TEST_F(PexoSteps, CancelSkipsTheStepLvdtQuestion) {
  channel_1("SOPT", "02050000");
  frm_pexo w;
  ScriptedMessages messages;
  messages.answer("Please set LVDT @ 0", 1);
  run(w, [&] {
    mark_sent();
    w.btn_pexo_cal[0]->press();
    EXPECT_EQ(steps_since(), Lines{});
    EXPECT_EQ(w.focusWidget(), w.btn_pexo_cal[1]);
    EXPECT_TRUE(dialogs::analog_adjust_pending);
  });
  EXPECT_EQ(messages.shown().size(), 1u);
}

// The box changed last is the one that writes; the load's filling makes it
// row 3.
TEST_F(PexoSteps, OnlyTheBoxChangedLastWrites) {
  channel_1("RONK", "02050000");
  unit().set_param("CC1C", "-1.5");
  frm_pexo w;
  run(w, [&] {
    EXPECT_EQ(w.changed_last(), 3);
    EXPECT_EQ(w.pending_cal_steps(), 0);
    mark_sent();
    w.txt_value[1]->setFocus(Qt::TabFocusReason);
    w.txt_value[2]->setFocus(Qt::TabFocusReason);
    w.txt_value[3]->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w.txt_value[3]->selectedText(), "-1.5");
    w.txt_value[0]->setFocus(Qt::TabFocusReason);
    w.txt_value[3]->setFocus(Qt::TabFocusReason);
    w.txt_value[0]->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(sent_since(), (Lines{"CC1C-1.5", "CC1C-1.5"}));
    {
      ScriptedBoxes boxes;
      boxes.answer("Number must be < 0", platform::kOk);
      enter(w.txt_value[3], "0", w.txt_value[0]);
      EXPECT_EQ(QApplication::focusWidget(), w.txt_value[3]);
      EXPECT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(sent_since(), Lines{});
      w.txt_value[3]->setText("-2");
    }
    EXPECT_EQ(w.pending_cal_steps(), 3);
    EXPECT_FALSE(dialogs::analog_adjust_pending);
    enter(w.txt_value[0], "5000", w.txt_value[1]);
    EXPECT_TRUE(dialogs::analog_adjust_pending);
    w.txt_value[3]->setFocus(Qt::TabFocusReason);
    w.txt_value[1]->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(sent_since(), (Lines{"CC1C-2", "FS15000"}));
    dialogs::skip_restore_prompt = true;
  });
  dialogs::skip_restore_prompt = false;
  EXPECT_EQ(unit().param("FS1"), "5000");
}

// The type picked with the mouse reaches the instrument before the one
// button runs that type's sequence: Shunt-Positive runs zero and plus only.
TEST_F(PexoSteps, AMousePickedTypeIsWrittenBeforeItsSequenceRuns) {
  channel_1("RONK", "00050000");  // Shunt-Pos/Neg
  frm_pexo w;
  ScriptedMessages messages;
  messages.answer("Please unload the transducer", 0).answer("Channel Calibration Done", 0);
  run(w, [&] {
    mark_sent();
    zelm_test::click_entry(w.ls_list[0], 1);
    EXPECT_EQ(sent_since(), Lines{"CF101050000"});
    EXPECT_EQ(unit().param("CF1"), "01050000");
    zelm_test::click(w.btn_pexo_cal[0]);
    EXPECT_EQ(steps_since(), (Lines{"CL1A", "CL1B"}));
    EXPECT_EQ(w.pending_cal_steps(), 0);
  });
  EXPECT_EQ(messages.pending(), 0u);
}

// A fresh module holds 0 in the minus row, whose rule wants a negative
// number: tabbing through the boxes shows no box and writes nothing, and
// Exit closes. A text the user types is checked as usual.
TEST_F(PexoSteps, AValueAsReadThatFailsItsRuleDoesNotHoldTheUser) {
  channel_1("RONK", "00050000");
  unit().set_param("CC1C", "0");
  frm_pexo w;
  run(w, [&] {
    mark_sent();
    w.txt_value[0]->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.btn_pexo_cal[0]);
    zelm_test::type_and_tab(w.txt_value[3], "0");  // the same text again
    EXPECT_EQ(sent_since(), Lines{});
    {
      ScriptedBoxes boxes;
      boxes.answer("Number must be < 0", platform::kOk);
      zelm_test::type_and_tab(w.txt_value[3], "1");
      EXPECT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(QApplication::focusWidget(), w.txt_value[3]);
    }
    zelm_test::type_and_tab(w.txt_value[3], "-3");
    EXPECT_EQ(sent_since(), Lines{"CC1C-3"});
    dialogs::skip_restore_prompt = true;
    zelm_test::click(w.btn_exit);
    EXPECT_FALSE(w.is_loaded());
  });
  EXPECT_EQ(unit().param("CC1C"), "-3");
}

// Leaving with steps pending asks; "No" stays, "Yes" restores what was read
// at load, in order, and leaves.
TEST_F(PexoSteps, LeavingUncalibratedAsksAndRestores) {
  channel_1("RONK", "02050000");
  unit().set_param("FS1", "5000");
  unit().set_param("CC1A", "2.5");
  unit().set_param("CC1C", "-2.5");
  const std::string scaling = unit().param("@A1"), record = unit().param("@B1");
  frm_pexo w;
  ScriptedMessages messages;
  messages.answer("Channel not calibrated.", 1).answer("Channel not calibrated.", 0);
  run(w, [&] {
    w.ls_list[0]->setCurrentRow(0);
    enter(w.txt_value[0], "6000", w.txt_value[1]);
    w.btn_next->press();
    EXPECT_TRUE(w.is_loaded());
    EXPECT_EQ(dialogs::next_channel_requested, 0);
    mark_sent();
    w.btn_next->press();
    EXPECT_FALSE(w.is_loaded());
  });
  EXPECT_EQ(sent_since(),
            (Lines{"@A1" + scaling, "@B1" + record, "CF102050000", "FS15000", "CC1A2.5", "CC1B0", "CC1C-2.5"}));
  EXPECT_EQ(dialogs::next_channel_requested, 1);
  ASSERT_EQ(messages.shown().size(), 2u);
  EXPECT_EQ(messages.shown()[0].prompt, "Channel not calibrated.\r\nRestore original values?");
  EXPECT_EQ(messages.shown()[0].buttons, "Yes|?!No");
  EXPECT_EQ(unit().param("CF1"), "02050000");
  EXPECT_EQ(unit().param("FS1"), "5000");
}

// Ctrl+Alt with the right button on the window itself skips the question
// and the restore; the next press there clears it; presses on a control
// (a label hands its press on to the window) count for neither.
TEST_F(PexoSteps, TheHiddenPressSkipsTheQuestion) {
  channel_1("RONK", "02050000");
  dialogs::skip_restore_prompt = false;
  frm_pexo w;
  run(w, [&] {
    const QPoint background = zelm_test::background_point(w);
    const auto ctrl_alt = Qt::ControlModifier | Qt::AltModifier;
    QTest::mouseClick(w.lb_value[0], Qt::RightButton, ctrl_alt);
    EXPECT_FALSE(dialogs::skip_restore_prompt);
    QTest::mouseClick(&w, Qt::RightButton, ctrl_alt | Qt::ShiftModifier, background);
    QTest::mouseClick(&w, Qt::LeftButton, ctrl_alt, background);
    EXPECT_FALSE(dialogs::skip_restore_prompt);
    QTest::mouseClick(&w, Qt::RightButton, ctrl_alt, background);
    EXPECT_TRUE(dialogs::skip_restore_prompt);
    QTest::mouseClick(w.lb_unit[1], Qt::LeftButton);
    EXPECT_TRUE(dialogs::skip_restore_prompt);
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, background);
    EXPECT_FALSE(dialogs::skip_restore_prompt);
    QTest::mouseClick(&w, Qt::RightButton, ctrl_alt, background);
    w.ls_list[0]->setCurrentRow(0);
    ASSERT_EQ(w.pending_cal_steps(), 3);
    mark_sent();
    w.btn_exit->press();  // no question, no restore
    EXPECT_FALSE(w.is_loaded());
  });
  EXPECT_EQ(sent_since(), Lines{});
  EXPECT_TRUE(dialogs::skip_restore_prompt);  // it outlives the dialog
  dialogs::skip_restore_prompt = false;
}

}  // namespace
}  // namespace dialogs
