#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <limits>
#include <vector>

#include "link/modelzelm.h"
#include "link/szelm.h"
#include "platform/clock.h"
#include "tests/support/sim_line.h"
#include "tests/support/scripted_boxes.h"

namespace {

using namespace zlink;
using sim::FaultKind;
using zelm_test::fault;
using zelm_test::ScriptedBoxes;

class Exchange : public zelm_test::SimLine {
 protected:
  void SetUp() override {
    SimLine::SetUp();
    open_link();
  }
};

const char* const kSilentHl1 =
    "Time-Out Error: Message: \"AHL1\" (0 characters untransmitted)\r\nTime out time:0.2\r\nReceived: \"\"";

TEST_F(Exchange, CleanAndSplitRepliesAreWholeLines) {
  EXPECT_EQ(query("HL1", 0.2f), "9000");
  EXPECT_EQ(link_error(), "");
  line.add_fault(fault(FaultKind::split, "VR", 1, [](sim::Fault& f) {
    f.ms = 30;
    f.pieces = 4;
  }));
  EXPECT_EQ(query("VR", 1.0f), "Model Z32A v7.5");
  EXPECT_EQ(link_error(), "");
  EXPECT_EQ(received("AVR"), 1);
}

// On a paced line the wait sleeps through most of a reply as long as the
// last one to the same command: a reply much shorter or longer than that is
// still taken whole, and soon.
TEST_F(Exchange, RepliesShorterOrLongerThanTheLastAreTakenWhole) {
  line.set_baud(38400);
  ASSERT_EQ(query("VR", 0.5f), "Model Z32A v7.5");
  for (const std::string text : {"7", "Model Z32A v7.5 with a tail twice as long", "Model Z32A v7.5"}) {
    line.add_fault(fault(FaultKind::error, "VR", 1, [&](sim::Fault& f) { f.text = text; }));
    EXPECT_EQ(query("VR", 0.5f), text);
    EXPECT_EQ(link_error(), "") << text;
  }
}

// The reply of one exchange is one line: when two lines come in one read
// (a late reply and the retry's), the earlier is stale and the reply is the
// last; the pipelined pair's bare read takes the first and keeps the rest.
TEST_F(Exchange, AReplyIsOneLineNeverTwoMerged) {
  line.add_fault(fault(FaultKind::error, "UN1", 1, [](sim::Fault& f) { f.text = "AB\rCD"; }));
  EXPECT_EQ(query("UN1", 0.2f), "CD");
  line.add_fault(fault(FaultKind::error, "UN1", 1, [](sim::Fault& f) { f.text = "9000\r\r\n"; }));
  EXPECT_EQ(query("UN1", 0.2f), "9000");
  line.add_fault(fault(FaultKind::stale, "HL1", 1));
  query("LL1", 0.2f);
  EXPECT_EQ(query("HL1", 0.2f), "9000");  // "-9000\r9000\r" came in one write
  EXPECT_EQ(link_error(), "");

  line.add_fault(fault(FaultKind::error, "XC0", 1, [](sim::Fault& f) { f.text = "0001,0002\r0003,0004"; }));
  send_no_reply("XC0");
  EXPECT_EQ(read_reply(0.01f), "0001,0002");
  EXPECT_EQ(read_reply(0.01f), "0003,0004");
}

TEST_F(Exchange, InstrumentErrorIsReturnedAndRecorded) {
  line.add_fault(fault(FaultKind::error, "VR", 1));
  EXPECT_EQ(send_and_read("AVR", 0.2f), "!E");
  EXPECT_EQ(link_error(), "Zelm Error:\"!E\" in response to \"AVR\"");
  // While the error stands nothing is sent.
  line.clear_trace();
  EXPECT_EQ(send_and_read("AHL1", 0.2f), "");
  EXPECT_EQ(received("AHL1"), 0);
}

TEST_F(Exchange, WaitsAreStretchedByTheBaudRate) {
  struct Case {
    const char* baud;
    float t;
    double seconds;
  } cases[] = {{"38400", 0.04f, 0.1}, {"38400", 0.2f, 0.2}, {"9600", 0.2f, 0.8}};
  line.add_fault(fault(FaultKind::silent, "HL1", -1));
  for (const Case& c : cases) {
    ASSERT_TRUE(set_baud(c.baud));
    set_link_error("");
    QElapsedTimer clock;
    clock.start();
    send_and_read("AHL1", c.t);
    double took = clock.elapsed() / 1000.0;
    EXPECT_GE(took, c.seconds - 0.002) << c.baud << " " << c.t;
    EXPECT_LT(took, c.seconds * 2 + 0.3) << c.baud << " " << c.t;  // not the next case's wait
  }
  ASSERT_TRUE(set_baud("2400"));
  EXPECT_DOUBLE_EQ(reply_wait_seconds(1, 4), 16);
  EXPECT_DOUBLE_EQ(reply_wait_seconds(0.01f, 4), 4);
  ASSERT_TRUE(set_baud("300"));
  EXPECT_NEAR(reply_wait_seconds(0.2f, 0.1), 25.6, 1e-5);
}

// A wait across the wrap of the 32-bit millisecond clock ends on time.
TEST_F(Exchange, WaitEndsAcrossTheClockWrap) {
  line.add_fault(fault(FaultKind::silent, "HL1", -1));
  uint32_t now = 0xFFFFFFF0u;
  int reads = 0;
  platform::set_clock_hook([&] {
    ++reads;
    return now++;
  });
  send_and_read("AHL1", 0.04f);  // 100 ms: the deadline lies past the wrap
  platform::set_clock_hook(nullptr);
  EXPECT_NE(link_error().find("Time-Out Error"), std::string::npos);
  EXPECT_GE(reads, 100);
  EXPECT_LT(reads, 110);

  // A wait beyond the clock's signed range (here an infinite time-out) is
  // held to that range: it still waits instead of ending at once.
  set_link_error("");
  reads = 0;
  platform::set_clock_hook([&] {
    ++reads;
    return now += 0x10000000u;  // about 3 days a read
  });
  send_and_read("AHL1", std::numeric_limits<float>::infinity());
  platform::set_clock_hook(nullptr);
  EXPECT_NE(link_error().find("Time-Out Error"), std::string::npos);
  EXPECT_GE(reads, 8);
  EXPECT_LT(reads, 12);
}

TEST_F(Exchange, SilentInstrumentRetriesThenAsks) {
  line.add_fault(fault(FaultKind::silent, "HL1", -1));
  {
    ScriptedBoxes boxes;
    boxes.answer("Time-Out Error", platform::kIgnore);
    EXPECT_EQ(query("HL1", 0.2f), "");
    EXPECT_EQ(received("AHL1"), 3);
    EXPECT_EQ(boxes.beeps(), 4);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, kSilentHl1);
    EXPECT_EQ(boxes.shown()[0].title, "Model Zelm Error");
    EXPECT_EQ(boxes.shown()[0].style, platform::kAbortRetryIgnore | platform::kDefaultButton2);
    EXPECT_EQ(link_error(), kSilentHl1);  // Ignore leaves it set
  }
  line.clear_trace();
  {
    ScriptedBoxes boxes;
    boxes.answer("Time-Out Error", platform::kRetry).answer("Time-Out Error", platform::kIgnore);
    EXPECT_EQ(query("HL1", 0.2f), "");
    EXPECT_EQ(received("AHL1"), 4);  // Retry sends exactly one more line
    EXPECT_EQ(boxes.beeps(), 8);
  }
  // The port was reopened after each box and still works.
  line.clear_faults();
  EXPECT_EQ(query("HL1", 0.2f), "9000");
}

// The link's port takes the stored settings and the modem lines; a port that
// fails to open gives its description and leaves the link-open flag alone.
TEST_F(Exchange, LinkPortIsSetUpFromTheLinkSettings) {
  disconnect_instrument();
  ASSERT_TRUE(set_baud("+19200"));
  ASSERT_TRUE(set_parity_bits("e,7"));
  platform::SerialPort port;
  port.setEOFEnable(true);
  port.setHandshaking(2);
  set_link_error("left over");
  ASSERT_EQ(open_link_port(port), "");
  EXPECT_EQ(link_port(), &port);
  EXPECT_EQ(link_error(), "");
  EXPECT_TRUE(link_open());
  EXPECT_EQ(port.CommPort(), 1);
  EXPECT_EQ(port.Settings(), "19200,e,7,1");
  EXPECT_TRUE(port.DTREnable());
  EXPECT_TRUE(port.RTSEnable());
  EXPECT_FALSE(port.EOFEnable());
  EXPECT_EQ(port.Handshaking(), 0);
  disconnect_instrument();
  EXPECT_FALSE(link_open());

  ASSERT_TRUE(set_port_number(200));
  EXPECT_EQ(open_link_port(port), "Invalid port number");
  EXPECT_FALSE(link_open());
  set_link_open(true);
  EXPECT_EQ(open_link_port(port), "Invalid port number");
  EXPECT_TRUE(link_open());
  set_link_open(false);
  release_link_port();
}

// Both Retry and Ignore close the port and open it again once per box.
TEST_F(Exchange, RetryAndIgnoreReopenThePort) {
  class CountingPort : public platform::SerialPort {
   public:
    int opens = 0, closes = 0;
    void setPortOpen(bool open) override {
      if (open) ++opens;
      if (!open && PortOpen()) ++closes;
      SerialPort::setPortOpen(open);
    }
  };
  struct Case {
    const char* what;
    std::vector<int> answers;
  } cases[] = {{"Ignore", {platform::kIgnore}}, {"Retry, then Ignore", {platform::kRetry, platform::kIgnore}}};
  line.add_fault(fault(FaultKind::silent, "HL1", -1));
  disconnect_instrument();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingPort port;
    ASSERT_EQ(open_link_port(port), "");
    ASSERT_EQ(port.opens, 1);
    ScriptedBoxes boxes;
    for (int a : c.answers) boxes.answer("Time-Out Error", a);
    query("HL1", 0.04f);
    EXPECT_EQ(boxes.shown().size(), c.answers.size());
    EXPECT_EQ(port.closes, static_cast<int>(c.answers.size()));
    EXPECT_EQ(port.opens, 1 + static_cast<int>(c.answers.size()));
    EXPECT_TRUE(port.PortOpen());
    disconnect_instrument();
  }
}

TEST_F(Exchange, IgnoreReturnsThePartOfTheReplyThatArrived) {
  line.add_fault(fault(FaultKind::cut_line, "FS1", -1, [](sim::Fault& f) { f.keep = 3; }));
  ScriptedBoxes boxes;
  boxes.answer("Received: \"100\"", platform::kIgnore);
  EXPECT_EQ(query("FS1", 0.5f), "100");
  EXPECT_NE(link_error().find("Time out time:0.5"), std::string::npos);
}

TEST_F(Exchange, RetryThatSucceedsReturnsTheReply) {
  line.add_fault(fault(FaultKind::silent, "HL1", 3));
  ScriptedBoxes boxes;
  boxes.answer("Time-Out Error", platform::kRetry);
  EXPECT_EQ(query("HL1", 0.2f), "9000");
  EXPECT_EQ(link_error(), "");
}

TEST_F(Exchange, AttemptCountsOfTransact) {
  line.add_fault(fault(FaultKind::silent, "HL1", -1));
  EXPECT_EQ(transact("HL1", 0.04f, 0, "A"), "");  // no box
  EXPECT_EQ(received("AHL1"), 1);
  EXPECT_FALSE(link_error().empty());
  ScriptedBoxes boxes;
  boxes.answer("Time-Out Error", platform::kIgnore);
  transact("HL1", 0.04f, 1, "A");
  EXPECT_EQ(received("AHL1"), 2);
  EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(Exchange, AbortEndsTheProgram) {
  line.add_fault(fault(FaultKind::silent, "HL1", -1));
  zelm_test::EndProgramTrap trap;
  ScriptedBoxes boxes;
  boxes.answer("Time-Out Error", platform::kAbort);
  EXPECT_THROW(query("HL1", 0.04f), zelm_test::ProgramEnded);
}

// A line that holds junk is a failed attempt, retried silently like a
// time-out: a changed character can change a value. Its text goes to
// link_error; Ignore returns the line without its junk.
TEST_F(Exchange, JunkMakesAFailedAttempt) {
  line.add_fault(fault(FaultKind::junk, "HL1", 1, [](sim::Fault& f) { f.text = std::string("\x10\x7F\t", 3); }));
  EXPECT_EQ(query("HL1", 0.2f), "9000");
  EXPECT_EQ(link_error(), "");
  EXPECT_EQ(received("AHL1"), 2);

  line.add_fault(fault(FaultKind::error, "LL1", 1, [](sim::Fault& f) { f.text = std::string("!\x1B" "E"); }));
  EXPECT_EQ(send_and_read("ALL1", 0.2f), "!E");
  EXPECT_EQ(link_error(), "Junk Removed:\" [2]0x1B\"/\"!\x1B" "E\"");
  set_link_error("");

  line.add_fault(fault(FaultKind::junk, "FS1", 1, [](sim::Fault& f) { f.text = "\x10"; }));
  line.add_fault(fault(FaultKind::cut_line, "FS1", 1, [](sim::Fault& f) { f.keep = 4; }));
  EXPECT_EQ(send_and_read("AFS1", 0.5f), "100");
  EXPECT_NE(link_error().find("Time-Out Error"), std::string::npos);
  EXPECT_NE(link_error().find("Received: \"100\""), std::string::npos);
  EXPECT_EQ(junk_list(std::string("a\x10\x01\xFF"
                                  "b",
                                  5)),
            " [2]0x10 [4]0xFF");
  EXPECT_EQ(junk_list("OK\r"), "");
}

// Three lines with junk, or cut short after it: three attempts, then the box.
TEST_F(Exchange, JunkInEveryAttemptBringsTheBox) {
  struct Case {
    const char* key;
    bool cut;  // cut short after its junk (a time-out), else a whole line with junk in it
    const char* box;
    const char* returned;
  } cases[] = {{"LL1", false, "Junk Removed:\" [3]0x10\"/", "-9000"}, {"FS1", true, "Time-Out Error", "100"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    line.clear_faults();
    line.clear_trace();
    line.add_fault(fault(FaultKind::junk, c.key, 3, [](sim::Fault& f) { f.text = "\x10"; }));
    if (c.cut) line.add_fault(fault(FaultKind::cut_line, c.key, 3, [](sim::Fault& f) { f.keep = 4; }));
    ScriptedBoxes boxes;
    boxes.answer(c.box, platform::kIgnore);
    EXPECT_EQ(query(c.key, 0.2f), c.returned);
    EXPECT_EQ(received(std::string("A") + c.key), 3);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.beeps(), 4);
    EXPECT_NE(link_error(), "");
    set_link_error("");
  }
}

// A reply that comes after its command timed out is not taken as the reply
// of the next command (which would shift every later reply by one).
TEST_F(Exchange, LateReplyIsNotTakenForTheNextCommand) {
  line.add_fault(fault(FaultKind::delay, "HL1", 1, [](sim::Fault& f) { f.ms = 400; }));  // well past the 0.1 s wait
  EXPECT_EQ(transact("HL1", 0.04f, 0, "A"), "");  // one attempt, no box
  QElapsedTimer clock;
  clock.start();
  while (waiting_count() < 5 && clock.elapsed() < 5000) link_port()->wait_readable(10);
  ASSERT_EQ(waiting_count(), 5);  // "9000" and its CR, late
  EXPECT_EQ(query("LL1", 0.2f), "-9000");
  EXPECT_EQ(link_error(), "");
  EXPECT_EQ(query("HL1", 0.2f), "9000");
}

// On a paced line the late reply and the next command's own arrive one
// after the other, both while the next command waits: after a failed
// attempt the link takes a line only once the line has gone quiet after it,
// so the next command gets its own reply.
TEST_F(Exchange, LateReplyArrivingDuringTheNextWaitIsStale) {
  line.set_baud(38400);
  line.add_fault(fault(FaultKind::delay, "HL1", 1, [](sim::Fault& f) { f.ms = 150; }));  // past the 0.1 s wait
  EXPECT_EQ(transact("HL1", 0.04f, 0, "A"), "");
  EXPECT_EQ(query("LL1", 0.2f), "-9000");
  EXPECT_EQ(link_error(), "");
  EXPECT_EQ(query("HL1", 0.2f), "9000");
  // A backlog of replies kept through a silence comes before the reply of
  // the command that finds the unit back.
  line.add_fault(fault(FaultKind::backlog, "", 3));
  EXPECT_EQ(transact("LL1", 0.04f, 0, "A"), "");
  EXPECT_EQ(transact("UN1", 0.04f, 0, "A"), "");
  EXPECT_EQ(transact("LL1", 0.04f, 0, "A"), "");
  EXPECT_EQ(query("HL1", 0.2f), "9000");
  EXPECT_EQ(query("LL1", 0.2f), "-9000");
}

// A caller that finds a reply of another form tells the link, which drains
// the line until quiet: the real reply, still on its way after an
// unsolicited line, is not taken for the next command's.
TEST_F(Exchange, ARejectedReplyDrainsTheRealOneStillOnItsWay) {
  ASSERT_TRUE(set_baud("9600"));
  line.set_baud(9600);
  EXPECT_EQ(query("HL1", 0.2f), "9000");  // the line settled since it was opened
  line.add_fault(fault(FaultKind::flood, "HL1", 1, [](sim::Fault& f) {
    f.pieces = 1;
    f.text = "XYZ";
  }));
  // The reply follows a few milliseconds later: within the quiet interval,
  // but after the next command would have gone out.
  line.add_fault(fault(FaultKind::delay, "HL1", 1, [](sim::Fault& f) { f.ms = 4; }));
  const std::string reply = query("HL1", 0.2f);
  if (reply == "XYZ") reject_reply();  // on a loaded machine both lines may come in one read
  EXPECT_EQ(query("LL1", 0.2f), "-9000");
  EXPECT_EQ(query("HL1", 0.2f), "9000");
}

TEST_F(Exchange, SendExpectOkWantsExactlyOk) {
  line.add_fault(fault(FaultKind::error, "HL1", 2, [](sim::Fault& f) { f.text = "ok"; }));
  ScriptedBoxes boxes;
  boxes.answer("Expected", platform::kRetry).answer("Expected", platform::kCancel);
  EXPECT_FALSE(send_expect_ok("HL1100", 0.2f));
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, "Sent    :HL1100\r\nExpected:\"OK\"\r\nReceived:\"ok\"");
  EXPECT_EQ(boxes.shown()[0].style, platform::kRetryCancel);
  EXPECT_EQ(received("AHL1100"), 2);
  EXPECT_TRUE(send_expect_ok("HL1100", 0.2f));
  EXPECT_EQ(line.unit('A').param("HL1"), "100");
}

TEST_F(Exchange, OnlyTheResponsiveQueryServesTheWindowSystem) {
  line.add_fault(fault(FaultKind::delay, "HL1", 2, [](sim::Fault& f) { f.ms = 120; }));
  bool fired = false;
  QTimer::singleShot(10, [&] { fired = true; });
  EXPECT_EQ(query("HL1", 2.0f), "9000");
  EXPECT_FALSE(fired);
  QElapsedTimer clock;
  clock.start();
  while (!fired && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(fired);

  fired = false;
  bool responsive_inside = false;
  QTimer::singleShot(10, [&] {
    fired = true;
    responsive_inside = responsive_flag();
  });
  EXPECT_EQ(query_responsive("HL1", 2.0f), "9000");
  EXPECT_TRUE(fired);
  EXPECT_TRUE(responsive_inside);
  EXPECT_FALSE(responsive_flag());
}

TEST_F(Exchange, PipelinedPairIgnoresTheErrorText) {
  set_link_error("stop");
  send_no_reply("XC0");
  std::string data = read_reply(0.01f);
  EXPECT_FALSE(data.empty());
  EXPECT_NE(data[0], '!');
  EXPECT_EQ(link_error(), "stop");
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(read_reply(0.01f), "!TIME-OUT:");
  EXPECT_GE(clock.elapsed(), 3990);
  EXPECT_EQ(link_error(), "stop");
}

TEST_F(Exchange, DirectReadsTakeWhatWaits) {
  send_no_reply("VR");
  QElapsedTimer clock;
  clock.start();
  while (waiting_count() < 16 && clock.elapsed() < 5000) link_port()->wait_readable(10);
  EXPECT_EQ(waiting_count(), 16);
  EXPECT_EQ(read_waiting(), "Model Z32A v7.5\r");
  EXPECT_EQ(waiting_count(), 0);
  disconnect_instrument();
  EXPECT_EQ(waiting_count(), 0);
  EXPECT_EQ(read_waiting(), "");
  EXPECT_EQ(link_error(), "");
}

// A port that goes away is a failed attempt with its own text, never a crash;
// the reopen after the box fails too and says so.
TEST_F(Exchange, VanishedPortIsAFailedAttempt) {
  // The port is reached by a name that goes away with it, as an unplugged
  // adapter's device does (a closed pseudo-terminal's number may be taken by
  // another program's line at once).
  link_serial_port().setPortOpen(false);
  const std::string name = path("ttyUSB0");
  std::filesystem::create_symlink(line.slave_path(), name);
  setenv("ZELM_COM1", name.c_str(), 1);
  open_link();
  std::filesystem::remove(name);
  line.add_fault(fault(FaultKind::disconnect, "HL1", -1));
  ScriptedBoxes boxes;
  boxes.answer("", platform::kIgnore).answer("", platform::kRetry).answer("", platform::kIgnore);
  EXPECT_EQ(query("HL1", 0.04f), "");
  EXPECT_NE(link_error().find("Port Error"), std::string::npos) << link_error();
  EXPECT_NE(link_error().find("reopening failed"), std::string::npos) << link_error();
  query("LL1", 0.04f);
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_NE(boxes.shown()[2].text.find("reopening failed"), std::string::npos) << boxes.shown()[2].text;
  EXPECT_NE(link_error().find("Port Error"), std::string::npos);
}

}  // namespace
