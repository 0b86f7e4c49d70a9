// The number-entry wrappers of the gib module over a real dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "library/form.h"
#include "library/gib.h"
#include "library/text_box.h"
#include "tests/support/scripted_boxes.h"

namespace {

using namespace library;

// A dialog whose number box is checked when the user leaves it.
class NumberDialog : public Form {
 public:
  // The member initialisers below run before this body, so box and next already exist when they
  // are wired up. The check hangs on lost_focus, so moving the focus away from box is what runs it
  // and sets passed.
  NumberDialog() {
    box->set_select_on_focus(true);
    next->move(0, 40);
    connect(box, &TextBox::lost_focus, this, [this] { passed = validate_number_box(box, value, rule_above_0); });
  }
  TextBox* box = new TextBox(this);
  CommandButton* next = new CommandButton(this);
  // Starts at 7 as a marker: a refused or partial entry must leave it untouched.
  float value = 7;
  // Starts true, so a later false proves that the check really ran and refused.
  bool passed = true;
};

// ASSERT_TRUE leaves only this helper, so after a failed activation the calling test still goes
// on.
void show_active(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

TEST(NumberEntry, ARefusedValueIsReportedOnceAndKeepsTheFocus) {
  NumberDialog d;
  show_active(d);
  d.box->setFocus();
  QTest::keyClicks(d.box, "-3");
  // The answers must be in place before the focus moves, because the check opens its message from
  // inside that move.
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("Number must be > 0", platform::kOk);
  d.next->setFocus(Qt::TabFocusReason);  // the user leaves the box
  QApplication::processEvents();
  // The refusal hands the focus back to the box, and that must not set off a second report.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].title, "Input error");
  EXPECT_EQ(boxes.shown()[0].style, platform::kOkOnly | platform::kIconExclamation);
  EXPECT_EQ(boxes.shown()[0].text, "Number must be > 0\r\n");
  EXPECT_FALSE(d.passed);
  EXPECT_FLOAT_EQ(d.value, 7);  // the caller's value is kept
  EXPECT_EQ(QApplication::focusWidget(), d.box);
  EXPECT_EQ(d.box->selectedText(), "-3");  // selected again for the correction
  EXPECT_EQ(d.box->text(), "-3");          // left as typed
}

// The dialog is not shown here, yet the value is accepted. The exponent form counts as numeric, so
// "1e3" is written as 1000.
TEST(NumberEntry, AcceptedValueIsWritten) {
  NumberDialog d;
  d.box->setText("1e3");
  EXPECT_TRUE(validate_number_box(d.box, d.value, rule_above_0));
  EXPECT_FLOAT_EQ(d.value, 1000);
}

TEST(NumberEntry, HiddenOrDisabledBoxRefusesSilently) {
  NumberDialog d;
  d.next->setFocus();
  show_active(d);
  d.box->setText("abc");
  d.box->setEnabled(false);
  EXPECT_FALSE(validate_number_box(d.box, d.value, 5));
  d.box->setEnabled(true);
  d.box->hide();
  EXPECT_FALSE(validate_number_entry(d.box, d.value, 5));
  EXPECT_EQ(QApplication::focusWidget(), d.next);
  EXPECT_FLOAT_EQ(d.value, 7);
}

// validate_number_entry lets a lone sign or point through but leaves the value at 7, since there
// is no number to write yet. validate_number_box refuses the same empty text.
TEST(NumberEntry, PartialEntriesPassWhileTyping) {
  NumberDialog d;
  for (const char* partial : {"", "+", "-", ".", "+.", "-."}) {
    d.box->setText(partial);
    EXPECT_TRUE(validate_number_entry(d.box, d.value, rule_above_0)) << partial;
    EXPECT_FLOAT_EQ(d.value, 7) << partial;
  }
  zelm_test::ScriptedBoxes boxes;
  // Two refusals follow, so two answers are queued: one for the empty box, one for "-a", which no
  // further typing could make a number.
  boxes.answer("String must be numeric\r\n\r\n", platform::kOk).answer("String must be numeric", platform::kOk);
  d.box->setText("");
  EXPECT_FALSE(validate_number_box(d.box, d.value, 5));  // empty is only partial while typing
  d.box->setText("-a");
  EXPECT_FALSE(validate_number_entry(d.box, d.value, 5));
}

}  // namespace
