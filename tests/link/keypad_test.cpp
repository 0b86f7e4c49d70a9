#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

#include "library/colour.h"
#include "library/fingerprint.h"
#include "library/layout_kit.h"
#include "library/settings.h"
#include "link/frm_key.h"
#include "link/technician.h"
#include "tests/support/instrument_fixture.h"

namespace zlink {
namespace {

TEST(KeyRing, CountsAcrossTheWrap) {
  key_ring ring;
  EXPECT_TRUE(ring.empty());
  for (int i = 0; i < 3; ++i) ring.queue_key("KYA");
  EXPECT_EQ(ring.waiting(), 3);
  ring.set_indices(1, 299);
  EXPECT_EQ(ring.waiting(), 2);
  ring.set_indices(299, 298);
  ring.queue_key("KYB");  // the write index wraps to 0
  EXPECT_EQ(ring.waiting(), 2);
  EXPECT_EQ(ring.next_queued_key(), "");  // entry 299 was never written
  EXPECT_EQ(ring.next_queued_key(), "KYB");
  EXPECT_TRUE(ring.empty());
}

TEST(KeyRing, AFullRingRefusesInsteadOfLosingWhatWaits) {
  key_ring ring;
  for (int i = 0; i < 299; ++i) ASSERT_TRUE(ring.queue_key("KY" + std::to_string(i)));
  EXPECT_FALSE(ring.queue_key("KYZ"));
  EXPECT_EQ(ring.waiting(), 299);
  EXPECT_EQ(ring.next_queued_key(), "KY0");
}

TEST(DisplayText, SymbolCodesAndUnprintables) {
  EXPECT_EQ(display_text(std::string("CH1  1.2345 \x01", 13)), "CH1  1.2345 \xB0");
  EXPECT_EQ(display_text("\x02\x03\x04\x05\x06\x07"), "\xB9\xB9\xB9\xB9\xB2\xB3");
  EXPECT_EQ(display_text("a\tb\x7F\xE9~ "), "a?b??~ ");
  EXPECT_EQ(display_text(std::string("\0x", 2)), "?x");
}

class Keypad : public zelm_test::InstrumentFixture {
 protected:
  void SetUp() override {
    InstrumentFixture::SetUp();
    connect();
    line.clear_trace();
  }
  // Runs the keypad until `script` has done its steps, one every 60 ms, and
  // then presses Exit. A step waits while the window is disabled (a key on
  // the line), when a click would be lost.
  void run(frm_key& w, std::vector<std::function<void()>> script) {
    int step = 0;
    QTimer driver;
    driver.setInterval(60);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      if (!w.isEnabled()) return;
      if (step < static_cast<int>(script.size()))
        script[static_cast<size_t>(step++)]();
      else
        w.btn_exit->click();
    });
    driver.start();
    w.show_modal();
  }
};

TEST_F(Keypad, SendsAsaFirstThenKeysBetweenDisplayReads) {
  line.unit('A').set_display_line(1, std::string("  12.5 \x01", 8));
  frm_key w;
  run(w, {[&] { w.btn_key[4]->click(); },
          [&] {
            // +CAL held: pressed and released inside one display read.
            QTest::mousePress(w.btn_key[14], Qt::LeftButton);
            QTest::mouseRelease(w.btn_key[14], Qt::LeftButton);
          }});
  std::vector<std::string> sent = received();
  ASSERT_GE(sent.size(), 6u);
  EXPECT_EQ(sent[0], "AASA");
  EXPECT_EQ(sent[1], "AL1");
  EXPECT_EQ(sent[2], "AL2");
  // Keys go out one per pass, after both display reads, in the order pressed.
  std::vector<std::string> keys;
  for (size_t i = 1; i < sent.size(); ++i) {
    if (sent[i] == "AL1" || sent[i] == "AL2") continue;
    keys.push_back(sent[i]);
    EXPECT_EQ(sent[i - 1], "AL2") << "a key went out before the display was read";
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"AKYE", "AASB", "AASA"}));
  EXPECT_EQ(w.lb_data[0]->text(), QString::fromLatin1("  12.5 \xB0"));
  EXPECT_FALSE(w.is_loaded());
}

TEST_F(Keypad, WaitingKeysShowInTheInfoLine) {
  // Slow display reads, so that every state of the info line is seen.
  line.add_fault(sim::Fault(sim::FaultKind::delay).for_unit('A').for_key("L1").with_ms(100));
  frm_key w;
  std::set<QString> shown;
  QTimer recorder;
  QObject::connect(&recorder, &QTimer::timeout, [&] { shown.insert(w.lb_info->text()); });
  recorder.start(10);
  // Four presses: one goes out in the pass they fall into, three wait.
  run(w, {[&] {
            for (int i = 0; i < 4; ++i) w.btn_key[0]->click();
          },
          [] {}, [] {}, [] {}, [] {}, [] {}});
  EXPECT_TRUE(shown.count("L1 - 3")) << "seen: " << QStringList(shown.begin(), shown.end()).join("|").toStdString();
}

TEST_F(Keypad, TechnicianKeysFollowTheLevel) {
  frm_key w;
  run(w, {[&] {
        EXPECT_FALSE(w.btn_key[11]->isVisible());
        EXPECT_FALSE(w.btn_key[12]->isVisible());
        EXPECT_FALSE(w.btn_key[13]->isVisible());
        EXPECT_TRUE(w.btn_key[10]->isVisible());
        EXPECT_EQ(w.btn_key[7]->text(), "&U");
        EXPECT_EQ(w.btn_key[5]->toolTip(), "Simulate the 'Esc Reset' key on the Zelm");
      }});
}

// The display lines, the grid of keys (row 0: elements 0 to 6, row 1:
// elements 11 to 15), the arrow cross on the pad right of the display, and
// the exit button below row 1, right-aligned with element 6.
TEST_F(Keypad, LayoutOfDisplayKeysAndArrowPad) {
  frm_key w;
  run(w, {[&] {
    using namespace library;
    const double m = layout_margin(), px = twips_per_pixel();
    auto bottom = [](const QWidget* c) { return top(c) + height(c); };
    auto right = [](const QWidget* c) { return left(c) + width(c); };
    QLabel* line1 = w.lb_data[0];
    QLabel* line2 = w.lb_data[1];
    EXPECT_NEAR(left(line1), m, px);
    EXPECT_NEAR(top(line1), m, px);
    EXPECT_NEAR(left(line2), m, px);
    EXPECT_NEAR(top(line2), bottom(line1) + m, px);
    const double s = (2 * height(line1) + m) / 3;
    EXPECT_NEAR(scale_width(&w), right(line1) + 2 * m + 3 * s, 2 * px);
    const CommandButton* first = w.btn_key[0];
    EXPECT_NEAR(left(first), m, px);
    EXPECT_NEAR(top(first), bottom(line2) + m, px);
    EXPECT_NEAR(width(first), (scale_width(&w) - 2 * m) / 7, 2 * px);
    for (int e : {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15}) {
      const CommandButton* b = w.btn_key[static_cast<size_t>(e)];
      EXPECT_NEAR(left(b), (e % 11) * width(first) + left(first), 2 * px) << e;
      EXPECT_NEAR(top(b), (e / 11) * (height(first) + m) + top(first), px) << e;
    }
    const int cross[4][2] = {{0, 1}, {1, 2}, {2, 1}, {1, 0}};  // Up, Right, Down, Left: row, column
    for (int a = 0; a < 4; ++a) {
      const CommandButton* b = w.btn_key[static_cast<size_t>(7 + a)];
      EXPECT_NEAR(left(b), right(line1) + m + cross[a][1] * s, 2 * px) << 7 + a;
      EXPECT_NEAR(top(b), top(line1) + cross[a][0] * s, 2 * px) << 7 + a;
      EXPECT_NEAR(width(b), s, px) << 7 + a;
      EXPECT_NEAR(height(b), s, px) << 7 + a;
    }
    EXPECT_NEAR(top(w.btn_exit), bottom(w.btn_key[11]) + m, px);
    EXPECT_NEAR(right(w.btn_exit), right(w.btn_key[6]), px);
    EXPECT_NEAR(scale_height(&w), bottom(w.btn_exit) + m, px);
    EXPECT_NEAR(left(w.lb_info), m, px);
    EXPECT_NEAR(bottom(w.lb_info), bottom(w.btn_exit), px);
  }});
}

// What the user sees, in the keypad's own pixels: the info box stays clear
// of the second row of keys, Exit is as wide as its caption needs, and the
// keys' captions fit inside their frames in the form's font.
// A full display line shows whole in either display line, whatever margin
// the program that opens the keypad left in force.
TEST_F(Keypad, DisplayLinesHoldAFullLine) {
  for (double margin : {60.0, 0.0}) {
    SCOPED_TRACE(margin);
    library::push_margin(margin);
    frm_key w;
    run(w, {[&] {
      for (QLabel* line : w.lb_data) {
        const QFontMetrics fm(line->font());
        const QString full = QString("CH1 -12345.678 lbs").leftJustified(20, 'W');
        EXPECT_LE(fm.horizontalAdvance(full), line->contentsRect().width());
        EXPECT_LE(fm.height(), line->contentsRect().height());
      }
    }});
  }
  QWidget reset;
  library::place_at(&reset, -1, 0, 0);  // the margin stack as every other test finds it
}

TEST_F(Keypad, InfoBoxAndExitKeepClearOfTheKeys) {
  frm_key w;
  run(w, {[&] {
    const QRect info = w.lb_info->geometry();
    for (int e : {14, 15}) EXPECT_GT(info.top(), w.btn_key[static_cast<size_t>(e)]->geometry().bottom()) << e;
    EXPECT_EQ(info.bottom(), w.btn_exit->geometry().bottom());
    EXPECT_EQ(w.btn_exit->width(), w.btn_exit->sizeHint().width());
    EXPECT_EQ(w.btn_exit->height(), w.btn_key[0]->height());
    EXPECT_DOUBLE_EQ(w.font().pointSizeF(), 8.25);
    for (library::CommandButton* b : w.btn_key)
      EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text().remove('&')), b->width() - 4) << b->text().toStdString();
  }});
}

// The first key has the focus when the keypad opens, so Space presses it at
// once; Tab moves in reading order; the focus stays on the key pressed while
// its command goes out (the window is disabled meanwhile).
TEST_F(Keypad, FirstKeyFocusedTabInReadingOrderFocusKept) {
  frm_key w;
  std::vector<QWidget*> chain;
  run(w, {[&] {
            QApplication::setActiveWindow(&w);
            EXPECT_EQ(w.focusWidget(), w.btn_key[0]);
            QWidget* f = w.btn_key[0];
            for (int i = 0; i < 14; ++i, f = f->nextInFocusChain()) {
              while (!f->isVisible() || !(f->focusPolicy() & Qt::TabFocus)) f = f->nextInFocusChain();
              chain.push_back(f);
            }
            QTest::keyClick(w.btn_key[0], Qt::Key_Space);
          },
          [] {}, [] {},
          [&] { EXPECT_EQ(w.focusWidget(), w.btn_key[0]) << "the focus was lost while the key went out"; }});
  // Row 0 of keys, then row 1, Exit last; the pad lies above row 0.
  std::vector<QWidget*> row0(w.btn_key.begin(), w.btn_key.begin() + 7);
  ASSERT_EQ(chain.size(), 14u);
  EXPECT_EQ(std::vector<QWidget*>(chain.begin(), chain.begin() + 7), row0);
  EXPECT_EQ(chain[7], w.btn_key[14]);
  EXPECT_EQ(chain[8], w.btn_key[15]);
  EXPECT_EQ(chain[9], w.btn_exit);
  EXPECT_EQ(chain[10], w.btn_key[7]);  // then round to the pad: Up, Left, Right, Down
  EXPECT_EQ(chain[11], w.btn_key[10]);
  EXPECT_EQ(chain[12], w.btn_key[8]);
  EXPECT_EQ(chain[13], w.btn_key[9]);
  std::vector<std::string> sent = received();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "AKYA"), sent.end()) << "Space on the focused key sent nothing";
}

TEST_F(Keypad, LevelBitTwoShowsTechAndLockButNotSee) {
  // The third technician code unlocks bits 2 and 4.
  std::istringstream codes(library::tech_code_fingerprints());
  std::string fingerprint;
  for (int i = 0; i < 3; ++i) codes >> fingerprint;
  library::save_setting("QEL-Shared", "Settings", "Tech Mode", fingerprint);
  load_tech_mode();
  ASSERT_TRUE(tech_bit2() && !tech_bit0());
  frm_key w;
  run(w, {[&] {
        EXPECT_TRUE(w.btn_key[11]->isVisible());
        EXPECT_FALSE(w.btn_key[12]->isVisible());
        EXPECT_TRUE(w.btn_key[13]->isVisible());
        EXPECT_EQ(library::back_colour(w.btn_key[11]), library::bgr_colour(tech_key_colour()));
      }});
  set_tech_mode("", false);
}

}  // namespace
}  // namespace zlink
