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

}  // namespace
