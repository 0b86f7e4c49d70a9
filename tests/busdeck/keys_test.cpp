// The function buttons and the keypad keys of the multi-unit front end:
// commands to every unit in roster order, the calibration signal applied
// while a button or key is held and always released.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <functional>

#include "busdeck/frm_485.h"
#include "busdeck/unit_roster.h"
#include "link/connection.h"
#include "platform/clock.h"
#include "tests/busdeck/bus_fixture.h"
#include "tests/support/gestures.h"
#include "tests/support/temp_env.h"

namespace {

constexpr size_t kPlusCal = 7, kMinusCal = 8;

class Keys : public zelm_test::BusFixture {
 protected:
  std::unique_ptr<busdeck::frm_485> paused_window(const std::string& units, const std::string& roster) {
    start_line(units);
    store("ID String", roster);
    auto w = open_window();
    w->able_timer(false);
    line.clear_trace();
    return w;
  }
  // The lines sent that begin with a unit letter and then `key`.
  std::vector<std::string> sent(const std::string& key) const {
    std::vector<std::string> out;
    for (const std::string& l : received())
      if (l.substr(1) == key) out.push_back(l);
    return out;
  }
  using lines = std::vector<std::string>;
  // `time` 0: an event without a time, as the platform may give it.
  static void key(QWidget* to, QEvent::Type type, Qt::Key k, bool repeat = false, unsigned long time = 0) {
    QKeyEvent e(type, k, Qt::KeypadModifier, k == Qt::Key_Plus ? "+" : "-", repeat);
    e.setTimestamp(time);
    QApplication::sendEvent(to, &e);
  }
  // An alarm on unit A's channel 1, seen at the next display tick.
  void raise_alarm(busdeck::frm_485& w) {
    line.unit('A').set_status(1, 0x04);
    use_fake_clock();
    cycle_at(w, 1000);
    cycle_at(w, 1200);
    platform::set_clock_hook(nullptr);
  }
};

TEST_F(Keys, FunctionButtonsSendToEveryUnitInRosterOrder) {
  auto w = paused_window("ABC", "ACB");
  struct Case {
    size_t button;
    const char* command;
  };
  for (const Case& c : {Case{0, "T1"}, Case{1, "T0"}, Case{2, "KYD"}, Case{3, "KYE"}, Case{4, "KYF"}}) {
    line.clear_trace();
    QTest::mouseClick(w->btn_function[c.button], Qt::LeftButton);  // as the user clicks it
    const std::string k = c.command;
    EXPECT_EQ(received(), (lines{"A" + k, "C" + k, "B" + k})) << c.command;
    EXPECT_TRUE(w->btn_function[c.button]->isEnabled());
    EXPECT_FALSE(w->btn_function[kPlusCal]->isEnabled());  // until the next display tick
  }
  EXPECT_TRUE(line.unit('C').test_mode() == false);
  EXPECT_EQ(line.unit('B').keys_pressed(), (std::vector<char>{'D', 'E', 'F'}));
  w->able_timer(true);
}

// The function buttons that act on the units, by the keyboard as a user
// works them: Space on the focused button and its access key (Alt and the
// letter). The clicks are the test above. A CAL button works on the mouse
// and the keypad only: its Space and access key are a click, which sends
// nothing.
TEST_F(Keys, SpaceAndAccessKeysWorkTheFunctionButtons) {
  auto w = paused_window("AB", "AB");
  QApplication::setActiveWindow(w.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  const sim::Unit& b = line.unit('B');
  auto pressed = [&b](char k) { return [&b, k] { return !b.keys_pressed().empty() && b.keys_pressed().back() == k; }; };
  auto space = [&](size_t i) { return [&w, i] { zelm_test::space_on(w->btn_function[i]); }; };
  auto alt = [&](char letter) { return [&w, letter] { zelm_test::alt_key(w.get(), letter); }; };
  struct Case {
    const char* name;
    std::function<void()> gesture;
    const char* command;  // what goes to every unit, once to each
    std::function<bool()> after;
  } cases[] = {
      {"Test, space", space(0), "T1", [&b] { return b.test_mode(); }},
      {"Exit Test, Alt+X", alt('x'), "T0", [&b] { return !b.test_mode(); }},
      {"Test, Alt+T", alt('t'), "T1", [&b] { return b.test_mode(); }},
      {"Exit Test, space", space(1), "T0", [&b] { return !b.test_mode(); }},
      {"Tare, space", space(2), "KYD", pressed('D')},
      {"Tare, Alt+A", alt('a'), "KYD", pressed('D')},
      {"Hold, Alt+H", alt('h'), "KYE", pressed('E')},
      {"Reset, Alt+R", alt('r'), "KYF", pressed('F')},
      {"+ CAL, space", space(kPlusCal), "", [&b] { return b.cal_signal() == 'A'; }},
      {"- CAL, Alt+-", alt('-'), "", [&b] { return b.cal_signal() == 'A'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line.clear_trace();
    c.gesture();
    const std::string k = c.command;
    if (!k.empty()) EXPECT_EQ(sent(k), (lines{"A" + k, "B" + k}));
    for (const char* cal : {"ASA", "ASB", "ASC"}) EXPECT_TRUE(sent(cal).empty()) << cal;
    EXPECT_TRUE(c.after());
    for (auto* button : w->btn_function) button->setEnabled(true);  // as the next display tick does
  }
  w->able_timer(true);
}

TEST_F(Keys, CalSignalWhileTheButtonIsHeld) {
  auto w = paused_window("AB", "AB");
  QTest::mousePress(w->btn_function[kPlusCal], Qt::LeftButton);
  EXPECT_EQ(received(), (lines{"AASB", "BASB"}));
  EXPECT_EQ(line.unit('B').cal_signal(), 'B');
  EXPECT_TRUE(w->isEnabled());
  QTest::mouseRelease(w->btn_function[kPlusCal], Qt::LeftButton);
  EXPECT_EQ(received(), (lines{"AASB", "BASB", "AASA", "BASA"}));
  line.clear_trace();
  w->btn_function[kPlusCal]->click();  // the click after the release
  EXPECT_TRUE(received().empty());

  // "- CAL" by another mouse button.
  QTest::mousePress(w->btn_function[kMinusCal], Qt::RightButton);
  EXPECT_EQ(line.unit('A').cal_signal(), 'C');
  QTest::mouseRelease(w->btn_function[kMinusCal], Qt::RightButton);
  EXPECT_EQ(line.unit('A').cal_signal(), 'A');
  w->able_timer(true);
}

TEST_F(Keys, KeypadKeysWorkTheCalButtons) {
  auto w = paused_window("AB", "AB");
  QWidget* focused = w->btn_function[0];
  focused->setFocus();
  key(focused, QEvent::KeyPress, Qt::Key_Minus);
  EXPECT_EQ(received(), (lines{"AASC", "BASC"}));
  EXPECT_EQ(w->focusWidget(), w->btn_function[kMinusCal]);
  key(focused, QEvent::KeyRelease, Qt::Key_Minus);
  EXPECT_EQ(received(), (lines{"AASC", "BASC", "AASA", "BASA"}));

  // A held key repeats as release and press pairs: each press applies the
  // signal again, the repeated releases are ignored.
  line.clear_trace();
  key(focused, QEvent::KeyPress, Qt::Key_Plus);
  key(focused, QEvent::KeyRelease, Qt::Key_Plus, true);
  key(focused, QEvent::KeyPress, Qt::Key_Plus, true);
  key(focused, QEvent::KeyRelease, Qt::Key_Plus, true);
  key(focused, QEvent::KeyPress, Qt::Key_Plus, true);
  EXPECT_EQ(sent("ASB").size(), 6u);
  EXPECT_TRUE(sent("ASA").empty());
  key(focused, QEvent::KeyRelease, Qt::Key_Plus);
  EXPECT_EQ(sent("ASA"), (lines{"AASA", "BASA"}));

  // The X server's repeats, not marked: a release and a press at the same
  // moment. The signal goes off only at the last release.
  line.clear_trace();
  key(focused, QEvent::KeyPress, Qt::Key_Plus, false, 1000);
  for (unsigned long t = 1500; t < 2000; t += 100) {
    key(focused, QEvent::KeyRelease, Qt::Key_Plus, false, t);
    key(focused, QEvent::KeyPress, Qt::Key_Plus, false, t);
  }
  EXPECT_TRUE(sent("ASA").empty());
  key(focused, QEvent::KeyRelease, Qt::Key_Plus, false, 2100);
  EXPECT_TRUE(run_until([&] { return line.unit('B').cal_signal() == 'A'; }, 10000));
  EXPECT_EQ(sent("ASB").size(), 12u);
  EXPECT_EQ(sent("ASA"), (lines{"AASA", "BASA"}));

  // The plus key of the main keyboard is not the keypad's.
  line.clear_trace();
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
  QApplication::sendEvent(focused, &plain);
  EXPECT_TRUE(received().empty());
  w->able_timer(true);
}

TEST_F(Keys, ADisabledCalButtonIgnoresKeyAndMouse) {
  auto w = paused_window("AB", "AB");
  raise_alarm(*w);
  ASSERT_FALSE(w->btn_function[kPlusCal]->isEnabled());
  line.clear_trace();
  struct Seen : QObject {
    int keys = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      keys += e->type() == QEvent::KeyPress;
      return false;
    }
  } seen;
  w->btn_function[0]->installEventFilter(&seen);
  key(w->btn_function[0], QEvent::KeyPress, Qt::Key_Plus);
  key(w->btn_function[0], QEvent::KeyRelease, Qt::Key_Plus);
  QTest::mousePress(w->btn_function[kPlusCal], Qt::LeftButton);
  QTest::mouseRelease(w->btn_function[kPlusCal], Qt::LeftButton);
  EXPECT_TRUE(received().empty());
  EXPECT_EQ(seen.keys, 1);  // the key reached the focused control
  w->able_timer(true);
}

TEST_F(Keys, AnAlarmWhileHeldLeavesTheButtonsForTheRelease) {
  auto w = paused_window("AB", "AB");
  QTest::mousePress(w->btn_function[kPlusCal], Qt::LeftButton);
  raise_alarm(*w);  // applying CAL can raise a status alarm
  EXPECT_TRUE(w->btn_function[kPlusCal]->isEnabled());
  QTest::mouseRelease(w->btn_function[kPlusCal], Qt::LeftButton);
  EXPECT_EQ(line.unit('A').cal_signal(), 'A');
  EXPECT_EQ(line.unit('B').cal_signal(), 'A');
  EXPECT_EQ(w->cal_signal(), 0u);
  use_fake_clock();
  cycle_at(*w, 3000);  // now the cycle disables them
  EXPECT_FALSE(w->btn_function[kPlusCal]->isEnabled());

  // Held by the key when the window closes: released first.
  line.unit('A').set_status(1, 0);
  cycle_at(*w, 3200);
  platform::set_clock_hook(nullptr);
  key(w->btn_function[0], QEvent::KeyPress, Qt::Key_Plus);
  EXPECT_EQ(line.unit('B').cal_signal(), 'B');
  w->able_timer(true);
  zelm_test::EndProgramTrap trap;
  EXPECT_THROW(w->shut_down(), zelm_test::ProgramEnded);
  EXPECT_EQ(line.unit('A').cal_signal(), 'A');
  EXPECT_EQ(line.unit('B').cal_signal(), 'A');
}

// Whatever comes between the press and the release, the signal is
// released once: a popup menu takes the input without deactivating the
// window (a release over it is seen there), and a menu, a click elsewhere
// or the focus moving on release it.
TEST_F(Keys, AHeldSignalIsReleasedOnceWhateverComesBetween) {
  auto w = paused_window("AB", "AB");
  QApplication::setActiveWindow(w.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  QWidget* focused = w->btn_function[0];
  QWidget* cal = w->btn_function[kPlusCal];
  // Where the keys go: the focus, else the window.
  auto at = [&]() -> QWidget* { return QApplication::focusWidget() ? QApplication::focusWidget() : w.get(); };
  // Alt+F as the user types it: Alt alone puts the bar in keyboard mode,
  // F then opens the File menu (which a release of the signal closes again,
  // as it disables the window while it sends).
  auto open_menu = [&] {
    QTest::keyClick(at(), Qt::Key_Alt);
    QTest::keyClick(at(), Qt::Key_F);
  };
  auto close_menu = [&] {
    if (w->mn_file->isVisible()) QTest::keyClick(w->mn_file, Qt::Key_Escape);
    EXPECT_FALSE(w->mn_file->isVisible());
  };
  struct Case {
    const char* name;
    std::function<void()> steps;
  } cases[] = {
      {"mouse held, a menu opened, released over the menu, closed",
       [&] {
         QTest::mousePress(cal, Qt::LeftButton);
         open_menu();
         QTest::mouseRelease(w->mn_file, Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
         close_menu();
       }},
      {"key held, a menu opened, released over the menu, closed",
       [&] {
         key(focused, QEvent::KeyPress, Qt::Key_Plus);
         open_menu();
         key(w->mn_file, QEvent::KeyRelease, Qt::Key_Plus);
         close_menu();
       }},
      {"key held, a menu opened and closed, released",
       [&] {
         key(focused, QEvent::KeyPress, Qt::Key_Plus);
         open_menu();
         close_menu();
         key(at(), QEvent::KeyRelease, Qt::Key_Plus);
       }},
      {"key held, a function button clicked, released",
       [&] {
         key(focused, QEvent::KeyPress, Qt::Key_Plus);
         QTest::mouseClick(w->btn_function[2], Qt::LeftButton);
         key(at(), QEvent::KeyRelease, Qt::Key_Plus);
       }},
      {"key held, the focus moved on, released",
       [&] {
         key(focused, QEvent::KeyPress, Qt::Key_Plus);
         focused->setFocus(Qt::TabFocusReason);
         key(focused, QEvent::KeyRelease, Qt::Key_Plus);
       }},
  };
  // Without a signal the menu opens and stays open.
  focused->setFocus();
  open_menu();
  ASSERT_TRUE(w->mn_file->isVisible());
  close_menu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    focused->setFocus();
    line.clear_trace();
    c.steps();
    EXPECT_EQ(sent("ASB"), (lines{"AASB", "BASB"}));
    EXPECT_EQ(sent("ASA"), (lines{"AASA", "BASA"}));
    EXPECT_EQ(line.unit('A').cal_signal(), 'A');
    EXPECT_EQ(line.unit('B').cal_signal(), 'A');
    EXPECT_EQ(w->cal_signal(), 0u);
    w->btn_function[kPlusCal]->setEnabled(true);  // as the next display tick does
  }
  w->able_timer(true);
}

TEST_F(Keys, LosingTheActivationReleases) {
  auto w = paused_window("A", "A");
  QTest::mousePress(w->btn_function[kMinusCal], Qt::LeftButton);
  EXPECT_EQ(line.unit('A').cal_signal(), 'C');
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(w.get(), &deactivate);
  EXPECT_EQ(line.unit('A').cal_signal(), 'A');

  // A release that comes while a cycle runs (a box of the cycle took the
  // activation) waits for the cycle to end.
  QTest::mousePress(w->btn_function[kPlusCal], Qt::LeftButton);
  w->lv_graphing_data_flag = true;
  QApplication::sendEvent(w.get(), &deactivate);
  run_until([] { return false; }, 50);
  EXPECT_EQ(line.unit('A').cal_signal(), 'B');
  w->lv_graphing_data_flag = false;
  EXPECT_TRUE(run_until([&] { return line.unit('A').cal_signal() == 'A'; }));
  EXPECT_EQ(w->cal_signal(), 0u);
  w->able_timer(true);
}

}  // namespace
