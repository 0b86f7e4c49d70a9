#include "library/form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <string>

#include "library/text_box.h"

namespace {

using namespace library;

// A dialog with a number box and two buttons that log what happens, in order.
class Dialog : public Form {
 public:
  TextBox* box = nullptr;
  CommandButton* ok = nullptr;
  CommandButton* cancel = nullptr;
  std::string log;
  int loads = 0, unloads = 0;

 protected:
  void form_load() override {
    ++loads;
    box = new TextBox(this);
    ok = new CommandButton(this);
    ok->setText("&Go");
    ok->move(0, 40);
    cancel = new CommandButton(this);
    cancel->setText("Cancel");
    cancel->move(0, 80);
    connect(box, &TextBox::lost_focus, this, [this] { log += "lost;"; });
    connect(ok, &QPushButton::clicked, this, [this] { log += "ok;"; });
    connect(cancel, &QPushButton::clicked, this, [this] { log += "cancel;"; });
    set_default_button(ok);
    box->setFocus();
  }
  void form_unload() override {
    ++unloads;
    delete box;
    delete ok;
    delete cancel;
  }
};

// Shows the dialog and waits until it is the active window with its focus in place.
void show_active(Dialog& d) {
  d.show_modeless();
  QApplication::setActiveWindow(&d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
}

TEST(FormKeys, EscapePressesOnlyTheCancelButton) {
  Dialog d;
  show_active(d);
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.log, "");  // no cancel button yet: nothing happens
  EXPECT_TRUE(d.isVisible());
  d.set_cancel_button(d.cancel);
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.log, "lost;cancel;");
}

TEST(FormKeys, EnterAndAccessKeysTakeTheFocusBeforeTheClick) {
  Dialog d;
  show_active(d);
  ASSERT_EQ(QApplication::focusWidget(), d.box);
  QTest::keyClick(d.box, Qt::Key_Return);  // the default button, after the box is left
  EXPECT_EQ(d.log, "lost;ok;");
  d.box->setFocus();
  d.log.clear();
  QTest::keyClick(&d, Qt::Key_G, Qt::AltModifier);
  EXPECT_EQ(d.log, "lost;ok;");
  EXPECT_EQ(QApplication::focusWidget(), d.ok);
  d.cancel->setFocus();
  d.log.clear();
  QTest::keyClick(d.cancel, Qt::Key_Enter);  // Enter on a focused button presses that one
  EXPECT_EQ(d.log, "cancel;");
}

TEST(FormKeys, FocusGoingToAnotherWindowIsNotLeavingTheBox) {
  Dialog d;
  show_active(d);
  ASSERT_EQ(QApplication::focusWidget(), d.box);
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(d.log, "");
}

TEST(FormLifecycle, ModalWaitEndsOnlyWhenTheWindowUnloads) {
  Dialog d;
  int step = 0;
  QTimer::singleShot(20, [&] {
    d.hide();  // hiding does not end the wait
    step = 1;
    QTimer::singleShot(20, [&] {
      step = 2;
      d.unload();
    });
  });
  d.show_modal();
  EXPECT_EQ(step, 2);
  EXPECT_FALSE(d.is_loaded());
  EXPECT_EQ(d.unloads, 1);
  d.show_modeless();  // shown again: loaded afresh
  EXPECT_EQ(d.loads, 2);
}

TEST(FormLifecycle, FrameCloseNeedsAControlBox) {
  Dialog d;
  d.show_modeless();
  d.close();
  EXPECT_TRUE(d.is_loaded());
  EXPECT_TRUE(d.isVisible());
  d.set_control_box(true);
  d.close();
  EXPECT_FALSE(d.is_loaded());
  EXPECT_EQ(d.unloads, 1);
}

}  // namespace
