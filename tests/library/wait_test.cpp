#include "library/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "library/colour.h"
#include "library/frm_wait.h"
#include "library/layout_kit.h"

namespace {

using namespace library;

class WaitBox : public ::testing::Test {
 protected:
  ~WaitBox() override { set_wait_box_exchange(nullptr); }

  // show_wait_box with a guard that closes a box still up after 20 s, so
  // that a broken test fails instead of hanging.
  std::string show(const std::string& caption, const std::string& prompt, const std::string& command) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      ADD_FAILURE() << "the wait box did not close";
      if (frm_wait* w = wait_box_window()) w->unload();
    });
    guard.start(20000);
    return show_wait_box(caption, prompt, command);
  }

  std::vector<std::pair<std::string, double>> sent;
};

TEST_F(WaitBox, CommandIsSentOnceWhileThePieTurns) {
  std::vector<double> angles;
  set_wait_box_exchange([&](const std::string& cmd, double timeout) {
    sent.emplace_back(cmd, timeout);
    frm_wait* w = wait_box_window();
    EXPECT_TRUE(w && w->isVisible());
    EXPECT_TRUE(w && w->btn_ok->isHidden());
    QElapsedTimer t;
    t.start();
    // The reply is slow: the pie keeps turning meanwhile (a generous bound
    // for a loaded machine; a turning pie ends the wait much sooner).
    while (angles.size() < 4 && t.elapsed() < 10000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      if (angles.empty() || angles.back() != w->pie_angle()) angles.push_back(w->pie_angle());
    }
    return std::string("OK");
  });
  EXPECT_EQ(show("Analog Output Adjustment", "Please wait while the analog outputs are adjusted", "RS"), "OK");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "RS");
  EXPECT_EQ(sent[0].second, 60);
  EXPECT_GE(angles.size(), 4u);  // the pie kept ticking during the wait
  EXPECT_EQ(wait_box_window(), nullptr);
}

TEST_F(WaitBox, PieErasesFirstThenGrowsByTwentieths) {
  std::vector<QImage> frames;
  QPointF centre;
  double radius = 0;
  set_wait_box_exchange([&](const std::string&, double) {
    frm_wait* w = wait_box_window();
    centre = w->pie_centre();
    radius = w->pie_radius();
    double last = w->pie_angle();
    QElapsedTimer t;
    t.start();
    while (frames.size() < 2 && t.elapsed() < 10000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      if (w->pie_angle() != last) {
        last = w->pie_angle();
        frames.push_back(w->canvas().image().copy());
      }
    }
    return std::string("OK");
  });
  show("Calibrate", "Step 1", "CL1");
  ASSERT_EQ(frames.size(), 2u);
  QColor text = button_text_colour();
  // A point inside the pie at an angle (counter-clockwise from 3 o'clock).
  auto at = [&](const QImage& img, double degrees) {
    double a = degrees * M_PI / 180, r = 0.6 * radius;
    return img.pixelColor(twips_to_pixels(centre.x() + r * std::cos(a)), twips_to_pixels(centre.y() - r * std::sin(a)));
  };
  EXPECT_NE(at(frames[0], 9), text);  // the first tick erases the pie area
  EXPECT_EQ(at(frames[1], 9), text);  // then one twentieth of a turn
  EXPECT_NE(at(frames[1], 90), text);
}

TEST_F(WaitBox, WithoutACommandItShowsOkAndSendsNothing) {
  bool still_up = false;
  QTimer::singleShot(400, [&] {
    frm_wait* w = wait_box_window();
    ASSERT_NE(w, nullptr);
    still_up = w->isVisible() && w->btn_ok->isVisible() && !w->tmr_timer.isActive() && !w->tmr_timer2.isActive();
    // The button is centred on a client area that follows the prompt, or
    // the caption where that needs more: "Calibrate" shows whole.
    EXPECT_NEAR(left(w->btn_ok) + width(w->btn_ok) / 2, scale_width(w) / 2, 15);
    EXPECT_GE(width(w), caption_width(w) - twips_per_pixel());
    EXPECT_GT(width(w), width(w->lb_prompt) + 2 * layout_margin());
    w->btn_ok->click();
  });
  set_wait_box_exchange([&](const std::string& cmd, double t) {
    sent.emplace_back(cmd, t);
    return std::string("reply");
  });
  show("Unable to Edit", "No", "");
  EXPECT_TRUE(still_up);
  EXPECT_TRUE(sent.empty());
}

}  // namespace

namespace {

using namespace library;

// Pixels of the pie's square drawn in the text colour.
int pie_pixels(const QImage& img, QPointF centre, double radius) {
  int cx = twips_to_pixels(centre.x()), cy = twips_to_pixels(centre.y()), r = twips_to_pixels(radius) + 2;
  QColor text = button_text_colour();
  int n = 0;
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if (img.valid(x, y) && img.pixelColor(x, y) == text) ++n;
  return n;
}

TEST_F(WaitBox, ThePieIsAWholeDiscOnItsTwentiethDrawingAndErasedOnTheNext) {
  // The pie lies where the margin in force puts it: 60 twips, or 244 after the splash.
  for (double margin : {60.0, 244.0}) {
    QWidget earlier_window;
    place_at(&earlier_window, margin, -1, -1);
    std::vector<int> drawn;  // text-coloured pixels after each tick
    double radius = 0;
    auto whole_cycle = [&drawn] {
      auto erase = std::find(drawn.begin(), drawn.end(), 0);
      return erase != drawn.end() && drawn.end() - erase >= 22;
    };
    set_wait_box_exchange([&](const std::string&, double) {
      frm_wait* w = wait_box_window();
      radius = w->pie_radius();
      double last = w->pie_angle();
      QElapsedTimer t;
      t.start();
      while (!whole_cycle() && t.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (w->pie_angle() != last) {
          last = w->pie_angle();
          drawn.push_back(pie_pixels(w->canvas().image(), w->pie_centre(), radius));
        }
      }
      return std::string("OK");
    });
    show("Calibrate", "Step 2", "CL2");
    ASSERT_TRUE(whole_cycle()) << margin;
    std::vector<int> cycle(std::find(drawn.begin(), drawn.end(), 0), drawn.end());
    for (size_t k = 1; k <= 20; ++k) EXPECT_GT(cycle[k], cycle[k - 1]) << "drawing " << k << ", margin " << margin;
    double disc = M_PI * std::pow(radius / twips_per_pixel(), 2);
    EXPECT_GT(cycle[20], 0.9 * disc) << margin;  // the twentieth drawing is the whole disc
    EXPECT_EQ(cycle[21], 0) << margin;           // and the next tick erases it
  }
}

TEST_F(WaitBox, WithoutACommandTheLastReplyIsReturned) {
  set_wait_box_exchange([](const std::string&, double) { return std::string("OK"); });
  EXPECT_EQ(show("Calibrate", "Step 3", "CL3"), "OK");
  QTimer::singleShot(200, [] {
    if (frm_wait* w = wait_box_window()) w->btn_ok->click();
  });
  EXPECT_EQ(show("Unable to Edit", "Stop running test", ""), "OK");
}

// The prompt is shown as it stands: a text that looks like markup is not
// read as markup (it would lose its tags and its line breaks).
TEST_F(WaitBox, APromptThatLooksLikeMarkupIsShownAsItStands) {
  const std::string prompt = "<b>Stop</b> running test and\r\nStop saving to disk";
  double shown_width = 0, shown_height = 0, label_width = 0, label_height = 0;
  QTimer::singleShot(200, [&] {
    frm_wait* w = wait_box_window();
    ASSERT_NE(w, nullptr);
    shown_width = pixels_to_twips(w->lb_prompt->sizeHint().width());
    shown_height = pixels_to_twips(w->lb_prompt->sizeHint().height());
    label_width = width(w->lb_prompt);
    label_height = height(w->lb_prompt);
    w->btn_ok->click();
  });
  show("Unable to Edit", prompt, "");
  EXPECT_NEAR(shown_width, label_width, 45);
  EXPECT_NEAR(shown_height, label_height, 45);
}

}  // namespace
