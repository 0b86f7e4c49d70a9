#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "library/frm_wait.h"
#include "library/wait.h"
#include "link/modelzelm.h"
#include "platform/clock.h"
#include "tests/support/sim_line.h"
#include "tests/support/scripted_boxes.h"

namespace {

// The wait box sends its command through the link's responsive exchange: a
// slow "RS" reply comes in while the window system keeps running.
class WaitBoxOnTheLink : public zelm_test::SimLine {};

TEST_F(WaitBoxOnTheLink, DelayedReplyArrivesWhileTheWindowStaysResponsive) {
  open_link();
  // A reply slow enough that a blocking wait (at most the 100 ms before the
  // send) and a responsive one (about 100 ticks) stay far apart on a loaded machine.
  line.unit('A').set_rs_delay_ms(2000);
  int ticks = 0;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  std::string reply = library::show_wait_box("Analog Output Adjustment", "Adjusting the analog outputs", "RS");
  EXPECT_EQ(reply, "OK");
  EXPECT_EQ(zlink::link_error(), "");
  EXPECT_EQ(received("ARS"), 1);
  EXPECT_GE(ticks, 20);
  EXPECT_FALSE(zlink::responsive_flag());
}

// A command that times out on every attempt: the link's box comes up over
// the wait box, and after Ignore the wait box closes with the failed reply.
TEST_F(WaitBoxOnTheLink, TimedOutCommandBringsTheLinkBoxThenClosesWithTheFailedReply) {
  open_link();
  line.add_fault(zelm_test::fault(sim::FaultKind::cut_line, "RS", -1, [](sim::Fault& f) { f.keep = 1; }));
  // The 60 s wait of each attempt runs on a clock that moves on quickly once
  // the cut reply is out (or after 5 s of real time, so nothing can hang).
  uint32_t now = 1000;
  QElapsedTimer real;
  real.start();
  platform::set_clock_hook([&] {
    size_t sent = 0;
    for (const sim::TraceEntry& e : line.trace()) sent += !e.received;
    if (sent >= static_cast<size_t>(received("ARS")) || real.elapsed() > 5000) now += 250;
    return now;
  });
  zelm_test::ScriptedBoxes guard;
  bool box_over_wait_box = false;
  int boxes = 0;
  platform::set_box_responder([&](const platform::BoxRequest& r) {
    ++boxes;
    EXPECT_NE(r.text.find("Time-Out Error"), std::string::npos) << r.text;
    library::frm_wait* w = library::wait_box_window();
    box_over_wait_box = w && w->isVisible();
    return platform::BoxAnswer{platform::kIgnore, {}};
  });
  std::string reply = library::show_wait_box("Analog Output Adjustment", "Adjusting the analog outputs", "RS");
  platform::set_clock_hook(nullptr);
  EXPECT_EQ(reply, "O");
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(box_over_wait_box);
  EXPECT_EQ(received("ARS"), 3);
  EXPECT_NE(zlink::link_error().find("Time-Out Error"), std::string::npos);
  EXPECT_EQ(library::wait_box_window(), nullptr);
}

}  // namespace
