#include <gtest/gtest.h>

#include <QTimer>

#include "library/wait.h"
#include "link/modelzelm.h"
#include "tests/link/sim_line.h"

namespace {

// The wait box sends its command through the link's responsive exchange: a
// slow "RS" reply comes in while the window system keeps running.
class WaitBoxOnTheLink : public zelm_test::SimLine {};

TEST_F(WaitBoxOnTheLink, DelayedReplyArrivesWhileTheWindowStaysResponsive) {
  open_link();
  line.unit('A').set_rs_delay_ms(700);
  int ticks = 0;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  std::string reply = library::show_wait_box("Analog Output Adjustment", "Adjusting the analog outputs", "RS");
  EXPECT_EQ(reply, "OK");
  EXPECT_EQ(zlink::link_error(), "");
  EXPECT_EQ(received("ARS"), 1);
  // About 35 ticks of 20 ms while the reply was awaited; a wait that did not
  // serve the window system would let at most one through.
  EXPECT_GE(ticks, 5);
  EXPECT_FALSE(zlink::responsive_flag());
}

}  // namespace
