// The transfer's stop request, and the exit status of the user's choices
// to end the program.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

#include "link/connection.h"
#include "link/frm_commzelm.h"
#include "link/modelzelm.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/sim_line.h"

namespace zlink {
namespace {

using sim::FaultKind;
using zelm_test::fault;
using zelm_test::ScriptedBoxes;

class StopRequest : public zelm_test::SimLine {
 protected:
  void TearDown() override {
    clear_stop_request();
    SimLine::TearDown();
  }
};

// While the stop stands nothing goes out, no attempt is retried and no box
// asks: every exchange fails at once with the stop's text.
TEST_F(StopRequest, EveryExchangeFailsAtOnceWithoutRetryOrBox) {
  open_link();
  request_stop();
  ScriptedBoxes none;
  EXPECT_EQ(query("HL1", 0.2f), "");
  EXPECT_EQ(link_error(), "User interrupted transfer!");
  EXPECT_FALSE(send_expect_ok("HL1100", 0.2f));
  EXPECT_EQ(query_responsive("FS1", 1.0f), "");
  EXPECT_EQ(link_error(), "User interrupted transfer!");
  EXPECT_TRUE(line.trace().empty());
  clear_stop_request();
  EXPECT_EQ(query("HL1", 0.2f), "9000");
  EXPECT_EQ(link_error(), "");
}

// A stop requested while a reply is awaited ends that wait at once, long
// before the unit would answer or the wait would run out.
TEST_F(StopRequest, AStopEndsTheRunningWaitAtOnce) {
  open_link();
  line.add_fault(fault(FaultKind::delay, "HL1", -1, [](sim::Fault& f) { f.ms = 6000; }));
  ScriptedBoxes none;
  QTimer::singleShot(50, [] { request_stop(); });
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(query_responsive("HL1", 12.0f), "");
  EXPECT_LT(clock.elapsed(), 4000);
  EXPECT_EQ(link_error(), "User interrupted transfer!");
  EXPECT_EQ(received("AHL1"), 1) << "no attempt after the stop";
}

struct EndCase {
  const char* name;
  std::function<void(zelm_test::SimLine&, ScriptedBoxes&)> act;
};

class UserEnds : public zelm_test::SimLine {};

TEST_F(UserEnds, EveryChoiceToEndGivesOne) {
  line.unit('A').set_identity("Model Z32A v0.9");
  const EndCase cases[] = {
      {"Abort in the failure box",
       [](zelm_test::SimLine&, ScriptedBoxes& b) {
         ASSERT_EQ(open_link_port(link_serial_port()), "");
         b.answer("Zelm Error", platform::kAbort);
         query("XX", 0.2f);
       }},
      {"No to the firmware warning",
       [](zelm_test::SimLine&, ScriptedBoxes& b) {
         b.answer("versions < 1.2", platform::kNo);
         connect_instrument();
       }},
      {"Cancel of an open port",
       [](zelm_test::SimLine&, ScriptedBoxes& b) {
         ASSERT_EQ(open_link_port(link_serial_port()), "");
         b.answer("COM1 is already open", platform::kCancel);
         connect_instrument();
       }},
      {"Abort in the setup window", [](zelm_test::SimLine&, ScriptedBoxes&) { frm_commzelm().btn_abort_click(); }},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    zelm_test::EndProgramTrap trap;
    ScriptedBoxes boxes;
    int code = -1;
    try {
      c.act(*this, boxes);
    } catch (const zelm_test::ProgramEnded& e) {
      code = e.code;
    }
    EXPECT_EQ(code, 1);
    disconnect_instrument();
  }
}

}  // namespace
}  // namespace zlink
