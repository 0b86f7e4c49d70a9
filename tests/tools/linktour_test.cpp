// The protocol demonstration against the simulator on COM1.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "tests/support/scripted_boxes.h"
#include "tests/support/sim_line.h"
#include "tests/support/temp_env.h"
#include "tests/tools/tool_process.h"
#include "tools/linktour/frm_linktour.h"

namespace tools::linktour {
namespace {

using sim::FaultKind;
using zelm_test::fault;
using zelm_test::ScriptedBoxes;

// Checks the arithmetic of the reply deadline, then runs the demonstration form against a
// simulated line, and last starts the built program without a port. In the form tests, form_load
// opens the port and asks for the three units; the data lines follow while serve runs an event
// loop. Faults set before form_load shape the replies, and the tests judge by the labels, the exit
// status and what the line received.
TEST(ReplyDeadline, TheWholeSecondNearestTwoSecondsOnHalfToEvenAndAcrossTheWrap) {
  // The clock is rounded to a whole second, a half going to the even one, and two seconds are
  // added: 1499 gives 1 s and so 3000, 1500 gives 2 s and so 4000, and 2500 also gives 2 s and
  // 4000. The wait thus lasts between 1500 and 2500 ms.
  struct Case {
    uint32_t now, deadline;
  } cases[] = {{0, 2000}, {499, 2000}, {500, 2000}, {1499, 3000}, {1500, 4000}, {2500, 4000}, {2501, 5000}};
  for (const Case& c : cases) EXPECT_EQ(reply_deadline(c.now), c.deadline) << c.now;
  const uint32_t late = 0xFFFFFFFFu - 100;  // 100 ms before the clock wraps
  const uint32_t d = reply_deadline(late);
  EXPECT_EQ(d, 1704u);
  // The deadline is a smaller number than the clock here, though 1805 ms are still to come, so a
  // plain comparison of the two would call it passed.
  EXPECT_FALSE(deadline_passed(late, d));
  EXPECT_FALSE(deadline_passed(d - 1, d));
  EXPECT_TRUE(deadline_passed(d, d));
}

class Linktour : public zelm_test::SimLine {
 protected:
  void serve(frm_linktour& w, int ms) {
    QEventLoop loop;
    // The loop ends when the form ends or after ms, whichever is first. The handler refers to the
    // local loop and is therefore removed before returning.
    w.set_end_handler([&loop] { loop.quit(); });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    w.set_end_handler(nullptr);
  }
  // True when no line went out before the reply to the one before it.
  bool one_at_a_time() const {
    bool waiting = false;
    for (const sim::TraceEntry& e : line.trace()) {
      // Two received lines in a row, with no reply between them, break the rule; a last line still
      // unanswered does not.
      if (e.received && waiting) return false;
      waiting = e.received;
    }
    return true;
  }
};

TEST_F(Linktour, ShowsUnitsAndDataOverCrOnlyLines) {
  line.unit('A').set_param("UN2", "kN");
  // Without noise the DC2 reading is fixed, so the label can be compared with an exact text.
  line.unit('A').set_noise(0);
  line.add_fault(fault(FaultKind::error, "DC1", -1, [](sim::Fault& f) { f.text = "1.234"; }));
  line.add_fault(fault(FaultKind::split, "DC2", -1, [](sim::Fault& f) {
    f.pieces = 3;
    f.ms = 20;
  }));
  line.add_fault(fault(FaultKind::delay, "DC3", -1, [](sim::Fault& f) { f.ms = 120; }));  // beyond a tick
  frm_linktour w;
  w.form_load();
  w.show();
  ASSERT_FALSE(w.ended());
  EXPECT_EQ(w.lb_unit[0]->text(), "lbs");
  EXPECT_EQ(w.lb_unit[1]->text(), "kN");
  serve(w, 700);
  EXPECT_EQ(w.lb_data[0]->text(), "1.234");
  EXPECT_EQ(w.lb_data[1]->text(), "-0.0012") << "the pieces joined";
  EXPECT_FALSE(w.lb_data[2]->text().isEmpty());
  w.close();
  EXPECT_TRUE(w.ended());
  EXPECT_EQ(w.exit_status(), 0);
  EXPECT_FALSE(w.MSComm1.PortOpen());
  const std::string bytes = line.received_bytes();
  // The 16 bytes are one leading CR and three lines of five bytes, each with its own CR.
  EXPECT_EQ(bytes.substr(0, 16), "\rAUN1\rAUN2\rAUN3\r");
  EXPECT_EQ(bytes.find('\n'), std::string::npos);
  EXPECT_GE(received("ADC3"), 2);
  EXPECT_TRUE(one_at_a_time()) << "a tick never starts a second exchange";
}

TEST_F(Linktour, ASilentUnitEndsTheProgramAfterTwoSeconds) {
  // Keeps two characters of "lbs" and drops the CR, so the form receives "lb" but never sees the
  // end of the reply.
  line.add_fault(fault(FaultKind::cut_line, "UN2", -1, [](sim::Fault& f) { f.keep = 2; }));
  ScriptedBoxes boxes;
  boxes.answer("Never saw a CarriageReturn from the Zelm series!\r\n    Sent:\"AUN2\"\r\nReceived:\"lb\"",
               platform::kOk);
  frm_linktour w;
  QElapsedTimer clock;
  clock.start();
  w.form_load();
  const qint64 waited = clock.elapsed();
  // form_load blocks during the wait, so the clock measures it. The bounds leave some room around
  // the 1500 to 2500 ms that the rounded deadline allows.
  EXPECT_GE(waited, 1450);
  EXPECT_LE(waited, 2700);
  EXPECT_EQ(boxes.pending(), 0u);
  EXPECT_TRUE(w.ended());
  EXPECT_EQ(w.exit_status(), 1);
  EXPECT_EQ(received("AUN3"), 0);
  EXPECT_FALSE(w.MSComm1.PortOpen());
}

// The window closed while a reply is awaited: the wait ends at once, the
// closed port is not read, and nothing more is sent.
TEST_F(Linktour, ACloseDuringTheWaitEndsIt) {
  line.add_fault(fault(FaultKind::delay, "DC2", -1, [](sim::Fault& f) { f.ms = 1500; }));
  frm_linktour w;
  w.form_load();
  w.show();
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (received("ADC2") > 0) {
      watcher.stop();
      w.close();
    }
  });
  watcher.start(5);
  QElapsedTimer clock;
  clock.start();
  serve(w, 5000);
  // The reply would take 1500 ms, so a time below 1000 shows that the close ended the wait and not
  // the reply.
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_TRUE(w.ended());
  EXPECT_EQ(w.exit_status(), 0);
  EXPECT_EQ(received("ADC3"), 0);
}

TEST_F(Linktour, APortThatWillNotOpenEndsTheProgram) {
  // Set before form_load, which opens the port.
  setenv("ZELM_COM1", path("no-such-device").c_str(), 1);
  ScriptedBoxes boxes;
  boxes.answer("Invalid port number", platform::kOk);
  frm_linktour w;
  w.form_load();
  EXPECT_TRUE(w.ended());
  EXPECT_NE(w.exit_status(), 0);
  EXPECT_EQ(boxes.pending(), 0u);
}

// The built program as a script runs it: the failure on standard error, status 1.
class LinktourProgram : public zelm_test::TempEnv {};

TEST_F(LinktourProgram, WithoutItsPortEndsWithOneAndSaysWhy) {
  zelm_test::ToolResult r =
      zelm_test::run_tool(LINKTOUR_EXE, {}, root(), path("no-such-device"), root());
  // Nobody answers a box here, so a program that waited for one would show up as a time-out.
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << r.standard_error;
  EXPECT_NE(r.standard_error.find("Invalid port number"), std::string::npos) << r.standard_error;
}

}  // namespace
}  // namespace tools::linktour
