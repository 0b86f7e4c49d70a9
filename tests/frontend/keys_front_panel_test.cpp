// The front-panel key buttons, the Test box, the logic-I/O override boxes
// and the channel data labels, on the wire of the simulator.

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <functional>

#include "library/settings.h"
#include "link/passwordzelm.h"
#include "link/modelzelm.h"
#include "tests/frontend/menus_fixture.h"
#include "tests/support/gestures.h"

namespace {

using Wire = std::vector<std::string>;

class FrontPanel : public zelm_test::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    start();
    w->show();
    wire();
  }
  QWidget* key(int element) { return w->btn_key[static_cast<size_t>(element)]; }
  QAbstractButton* btn(int element) { return w->btn_key[static_cast<size_t>(element)]; }
};

TEST_F(FrontPanel, HeldCalButtonSendsOnPressAndReleaseOnly) {
  QTest::mousePress(key(0), Qt::LeftButton);
  EXPECT_EQ(wire(), (Wire{"AASB"}));
  EXPECT_EQ(line.unit('A').cal_signal(), 'B');
  QTest::mouseRelease(key(0), Qt::LeftButton);  // the button's Click follows
  EXPECT_EQ(wire(), (Wire{"AASA"}));
  EXPECT_EQ(line.unit('A').cal_signal(), 'A');
  // Any mouse button.
  QTest::mouseClick(key(1), Qt::RightButton);
  EXPECT_EQ(wire(), (Wire{"AASC", "AASA"}));
  // The second press of a double click presses again.
  const QPointF centre = QRectF(key(1)->rect()).center();
  QMouseEvent second(QEvent::MouseButtonDblClick, centre, key(1)->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
  QApplication::sendEvent(key(1), &second);
  QTest::mouseRelease(key(1), Qt::LeftButton);
  EXPECT_EQ(wire(), (Wire{"AASC", "AASA"}));
  EXPECT_TRUE(w->isEnabled());
  EXPECT_TRUE(w->polling);
}

TEST_F(FrontPanel, CalButtonKeysSpaceOnDownAnyKeyOnUpNoRepeats) {
  key(1)->setFocus();
  QTest::keyPress(key(1), Qt::Key_Space);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  QApplication::sendEvent(key(1), &repeat);
  EXPECT_EQ(wire(), (Wire{"AASC"}));
  QTest::keyRelease(key(1), Qt::Key_Space);
  EXPECT_EQ(wire(), (Wire{"AASA"}));
  QTest::keyPress(key(1), Qt::Key_A);
  EXPECT_EQ(wire(), Wire{});
  QTest::keyRelease(key(1), Qt::Key_A);
  EXPECT_EQ(wire(), (Wire{"AASA"}));
}

// Every key button and the Test box, driven by the user's own gestures: the
// commands on the wire (each as often as it must go) and the instrument's
// state after. A CAL button's access key has no hold: its click sends nothing.
TEST_F(FrontPanel, EveryPanelGestureReachesTheInstrument) {
  using zelm_test::alt_key;
  using zelm_test::click;
  using zelm_test::space_on;
  const sim::Unit& unit = line.unit('A');
  auto pressed = [&](char k) { return [&unit, k] { return !unit.keys_pressed().empty() && unit.keys_pressed().back() == k; }; };
  auto cal_off = [&] { return unit.cal_signal() == 'A'; };
  auto testing = [&] { return unit.test_mode(); };
  struct Case {
    const char* name;
    std::function<void()> gesture;
    Wire wire;
    std::function<bool()> after;
  } cases[] = {
      {"Tare, click", [&] { click(btn(3)); }, {"AKYD"}, pressed('D')},
      {"Tare, space", [&] { space_on(btn(3)); }, {"AKYD"}, pressed('D')},
      {"Tare, Alt+R", [&] { alt_key(w.get(), 'r'); }, {"AKYD"}, pressed('D')},
      {"Hold, click", [&] { click(btn(4)); }, {"AKYE"}, pressed('E')},
      {"Hold, Alt+H", [&] { alt_key(w.get(), 'h'); }, {"AKYE"}, pressed('E')},
      {"Reset, space", [&] { space_on(btn(5)); }, {"AKYF"}, pressed('F')},
      {"Reset, Alt+S", [&] { alt_key(w.get(), 's'); }, {"AKYF"}, pressed('F')},
      {"+CAL, click", [&] { click(btn(0)); }, {"AASB", "AASA"}, cal_off},
      {"-CAL, click", [&] { click(btn(1)); }, {"AASC", "AASA"}, cal_off},
      {"-CAL, space", [&] { space_on(btn(1)); }, {"AASC", "AASA"}, cal_off},
      // The access key gives the button the focus, and the release of each
      // key on it sends the release.
      {"+CAL, Alt++", [&] { alt_key(w.get(), '+'); }, {"AASA", "AASA"}, cal_off},
      {"Test box, click", [&] { click(w->cb_test); }, {"AT1"}, testing},
      {"Test box, space", [&] { space_on(w->cb_test); }, {"AT1"}, testing},
  };
  QApplication::setActiveWindow(w.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.gesture();
    EXPECT_EQ(wire(), c.wire);
    EXPECT_TRUE(c.after());
    // Back out of test mode, the box following the instrument.
    if (unit.test_mode()) zlink::send_expect_ok("T0", 1);
    display_cycle();
    wire();
  }
}

TEST_F(FrontPanel, TestBoxSendsOnlyAChangeAndLeavesThePauseAsFound) {
  // Unchecked box: enter test mode.
  QTest::mousePress(w->cb_test, Qt::LeftButton);
  EXPECT_EQ(wire(), (Wire{"AT1"}));
  EXPECT_TRUE(line.unit('A').test_mode());
  QTest::mouseRelease(w->cb_test, Qt::LeftButton);
  // The poll cycle reads the state; a checked box leaves test mode.
  display_cycle();
  ASSERT_TRUE(w->test_mode);
  w->cb_test->setChecked(true);
  wire();
  QTest::keyClick(w->cb_test, Qt::Key_X);  // a typed character, discarded
  EXPECT_EQ(wire(), (Wire{"AT0"}));
  EXPECT_TRUE(w->cb_test->isChecked());
  // The box still shows test mode while the instrument is already in it: nothing.
  w->cb_test->setChecked(false);
  QTest::mousePress(w->cb_test, Qt::LeftButton);
  EXPECT_EQ(wire(), Wire{});
  // A paused loop stays paused.
  w->set_polling(ostrel::polling_pause);
  w->test_mode = false;
  QTest::mousePress(w->cb_test, Qt::LeftButton);
  EXPECT_FALSE(w->polling);
  EXPECT_EQ(w->loop_state.test_mouse_presses, 0);
}

// One physical press makes one change however the window system delivers
// it: the X server sends a held key's repeats as a release and a press at
// the same moment, not always marked as repeats, and the second press of a
// double click comes as a press and a double click of the same time.
TEST_F(FrontPanel, OnePhysicalPressOfTheTestBoxMakesOneChange) {
  auto key = [&](QEvent::Type type, unsigned long time, bool repeat = false) {
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, " ", repeat);
    event.setTimestamp(time);
    QApplication::sendEvent(w->cb_test, &event);
  };
  w->cb_test->setFocus();
  key(QEvent::KeyPress, 1000);
  for (unsigned long t = 1500; t < 2500; t += 100) {
    display_cycle();  // the box follows the instrument meanwhile
    key(QEvent::KeyRelease, t);
    key(QEvent::KeyPress, t);
  }
  key(QEvent::KeyPress, 2600, true);  // a repeat the platform marks
  key(QEvent::KeyRelease, 2700);
  EXPECT_EQ(wire(), (Wire{"AT1"}));
  display_cycle();
  ASSERT_TRUE(w->cb_test->isChecked());
  wire();
  key(QEvent::KeyPress, 2800);  // a new press after the release
  key(QEvent::KeyRelease, 2900);
  EXPECT_EQ(wire(), (Wire{"AT0"}));
  display_cycle();
  wire();

  const QPointF centre = QRectF(w->cb_test->rect()).center();
  auto mouse = [&](QEvent::Type type, unsigned long time) {
    QMouseEvent event(type, centre, w->cb_test->mapToGlobal(centre), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    event.setTimestamp(time);
    QApplication::sendEvent(w->cb_test, &event);
  };
  mouse(QEvent::MouseButtonPress, 5000);
  mouse(QEvent::MouseButtonDblClick, 5000);
  mouse(QEvent::MouseButtonRelease, 5050);
  EXPECT_EQ(wire(), (Wire{"AT1"}));
  display_cycle();
  wire();
  mouse(QEvent::MouseButtonPress, 5200);  // the next click is a press of its own
  mouse(QEvent::MouseButtonRelease, 5250);
  EXPECT_EQ(wire(), (Wire{"AT0"}));
}

// The same for a held CAL button: the signal goes on at the physical press
// and off at the physical release only, not at each repeat's release and
// press, and a double click's press delivered twice applies it once.
TEST_F(FrontPanel, AHeldCalButtonSwitchesTheSignalOnceAndOffOnce) {
  auto key = [&](QEvent::Type type, unsigned long time, bool repeat = false) {
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, " ", repeat);
    event.setTimestamp(time);
    QApplication::sendEvent(this->key(0), &event);
  };
  this->key(0)->setFocus();
  key(QEvent::KeyPress, 1000);
  for (unsigned long t = 1500; t < 2500; t += 100) {
    key(QEvent::KeyRelease, t);
    key(QEvent::KeyPress, t);
    EXPECT_EQ(line.unit('A').cal_signal(), 'B') << t;
  }
  key(QEvent::KeyPress, 2600, true);
  key(QEvent::KeyRelease, 2700);
  // The release is known once no press of its moment follows.
  QTRY_COMPARE_WITH_TIMEOUT(line.unit('A').cal_signal(), 'A', 10000);
  EXPECT_EQ(wire(), (Wire{"AASB", "AASA"}));
  // A new press before the release's wait ran out: released first.
  key(QEvent::KeyPress, 2800);
  key(QEvent::KeyRelease, 2900);
  key(QEvent::KeyPress, 2950);
  QTest::keyRelease(this->key(0), Qt::Key_Space);  // without a time: at once
  EXPECT_EQ(wire(), (Wire{"AASB", "AASA", "AASB", "AASA"}));

  const QPointF centre = QRectF(this->key(0)->rect()).center();
  auto mouse = [&](QEvent::Type type, unsigned long time) {
    QMouseEvent event(type, centre, this->key(0)->mapToGlobal(centre), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    event.setTimestamp(time);
    QApplication::sendEvent(this->key(0), &event);
  };
  mouse(QEvent::MouseButtonPress, 5000);
  mouse(QEvent::MouseButtonDblClick, 5000);
  mouse(QEvent::MouseButtonRelease, 5050);
  EXPECT_EQ(wire(), (Wire{"AASB", "AASA"}));
  EXPECT_EQ(line.unit('A').cal_signal(), 'A');
}

TEST_F(FrontPanel, OverrideBoxesToggleTheirBitAndSendTheMask) {
  auto click = [&](int box) { QTest::mouseClick(w->pic_io[static_cast<size_t>(box)], Qt::LeftButton); };
  click(0);
  click(7);
  click(0);
  click(13);  // an input: the mask unchanged
  EXPECT_EQ(wire(), (Wire{"AIO0001", "AIO0081", "AIO0080", "AIO0080"}));
  EXPECT_EQ(line.unit('A').io_override(), 0x0080);
  zlink::save_lock_state(false, zlink::stored_password_fingerprint());
  click(1);
  EXPECT_EQ(wire(), Wire{});
  EXPECT_EQ(w->override_mask, 0x0080);
}

TEST_F(FrontPanel, CtrlClicksOnADataLabelStepTheTraceColour) {
  w->channels[1].trace_colour_index = 0;
  QTest::mouseClick(w->lb_data_data[1], Qt::RightButton, Qt::ControlModifier);
  EXPECT_EQ(w->channels[1].trace_colour_index, 15);
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "A-CHANNEL2", "").substr(0, 3), "15,");
  QTest::mouseClick(w->lb_data_data[1], Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(w->channels[1].trace_colour_index, 0);
  // Alt steps the text colour; a plain click only takes the display type again.
  const int16_t text = w->channels[0].text_colour_index;
  QTest::mouseClick(w->lb_data_data[0], Qt::LeftButton, Qt::AltModifier);
  EXPECT_EQ(w->channels[0].text_colour_index, (text + 1) % 16);
  w->cmb_displayed_type->setCurrentIndex(2);
  w->display_type = 0;
  QTest::mouseClick(w->lb_data_data[2], Qt::LeftButton);
  EXPECT_EQ(w->display_type, 2);
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "Data Type", ""), "2");
  EXPECT_TRUE(w->polling);
  EXPECT_EQ(wire(), Wire{});
}

}  // namespace
