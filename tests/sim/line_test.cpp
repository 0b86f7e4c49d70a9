// The simulated line over its pseudo-terminal, driven from the host's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "sim/instrument.h"
#include "tests/sim/host_line.h"

namespace {

using sim_test::HostLine;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

TEST(SimLine, AnswersIdentityAndModuleTypes) {
  sim::Instrument line;
  line.add_unit('A');
  line.add_unit('P', sim::Edition::plus, {"PEXO", "NONE", "FOMY"});
  HostLine host(line.start());
  EXPECT_EQ(host.ask("AVR\n"), "Model Z32A v7.5");
  EXPECT_EQ(host.ask("ATY1\n"), "RONK");
  EXPECT_EQ(host.ask("ATY2\n"), "WEPI");
  EXPECT_EQ(host.ask("ATY3\n"), "CALC");
  EXPECT_EQ(host.ask("PVR\n"), "Model Z32+ v1.05");
  EXPECT_EQ(host.ask("PTY1\n"), "PEXO");
  EXPECT_EQ(host.ask("PTY2\n"), "NONE");
  EXPECT_EQ(host.ask("PTY3\n"), "FOMY");
}

TEST(SimLine, QuerySetQueryRoundTrips) {
  struct Case {
    const char* key;
    const char* before;
    const char* value;
  };
  const Case cases[] = {
      {"HL1", "9000", "150.5"},  // decimal
      {"LC2", "00", "12"},       // hex byte
      {"IA1K", "0000", "4001"},  // row key
      {"SP`", "0000", "00FF"},   // last pattern word
      {"UN3", "lbs", " "},       // units text, one blank for empty
  };
  sim::Instrument line;
  line.add_unit('A');
  HostLine host(line.start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string key = c.key;
    EXPECT_EQ(host.ask("A" + key + "\n"), c.before);
    EXPECT_EQ(host.ask("A" + key + c.value + "\n"), "OK");
    EXPECT_EQ(host.ask("A" + key + "\n"), c.value);
    EXPECT_EQ(line.unit('A').param(key), c.value);
  }
}

TEST(SimLine, AcceptsEveryLineEndAndIgnoresEmptyLines) {
  sim::Instrument line;
  line.add_unit('A');
  HostLine host(line.start());
  host.write("\n\r\n");
  EXPECT_EQ(host.ask("ACT\r\n"), "32");
  EXPECT_EQ(host.ask("ACT\r"), "32");
  EXPECT_EQ(host.ask("ACT\n"), "32");
  EXPECT_EQ(host.read_for(50), "");  // the LF after a CR is an empty line
}

TEST(SimLine, TwoUnitsEachAnswerOnlyTheirOwnId) {
  sim::Instrument line;
  line.add_unit('A');
  line.add_unit('b');
  HostLine host(line.start());
  EXPECT_EQ(host.ask("AHL1100\n"), "OK");
  EXPECT_EQ(host.ask("bHL1\n"), "9000");
  EXPECT_EQ(host.ask("AHL1\n"), "100");
  host.write("BVR\n");  // IDs are case-sensitive: no unit B
  host.write("CVR\n");
  EXPECT_EQ(host.read_for(300), "");
  int received = 0, sent = 0;
  for (const sim::TraceEntry& e : line.trace()) ++(e.received ? received : sent);
  EXPECT_EQ(received, 5);
  EXPECT_EQ(sent, 3);
}

TEST(SimLine, RepliesEndWithLineFeedWhileSystemOptionsAskForIt) {
  sim::Instrument line;
  line.add_unit('A');
  HostLine host(line.start());
  host.write("ASS4400\n");
  EXPECT_EQ(host.read_line(), "OK\n");  // the new end holds from the set's own reply on
  host.write("ASS\n");
  EXPECT_EQ(host.read_line(), "4400\n");
}

TEST(SimLine, PacingTakesTenBitTimesPerCharacterBothWays) {
  sim::Instrument line;
  line.add_unit('A').set_display_line(1, std::string(40, 'x'));
  line.set_baud(9600);
  HostLine host(line.start());
  // 45 characters: "AL1" and LF out, 40 characters and CR back. A busy
  // machine only adds time, so the quickest of a few exchanges is the
  // line's own time; none may be quicker than the line allows.
  const double line_ms = 45 * 10 * 1000.0 / 9600;  // about 47 ms
  double quickest = 1e9;
  for (int i = 0; i < 20 && quickest > line_ms + 3.0; ++i) {
    auto t0 = Clock::now();
    ASSERT_EQ(host.ask("AL1\n").size(), 40u);
    double ms = ms_since(t0);
    EXPECT_GE(ms, line_ms - 0.5);
    quickest = std::min(quickest, ms);
  }
  EXPECT_NEAR(quickest, line_ms, 3.0);
}

// A command that comes in while a delayed reply is due is answered right
// after it, as a real unit answers what it received meanwhile: the delayed
// reply's line end reaches the host in one read with the next reply's first
// character, so that a simulator thread held up by the host's load cannot
// leave a pause after it that looks like the end of the replies.
TEST(SimLine, AReplyQueuedBehindADelayedOneFollowsItsLineEndAtOnce) {
  sim::Instrument line;
  line.add_unit('A');
  line.set_baud(38400);
  line.add_fault(sim::Fault(sim::FaultKind::delay).for_key("HL1").times(1).with_ms(500));
  HostLine host(line.start());
  host.write("AHL1\r");
  const auto until = Clock::now() + std::chrono::seconds(5);
  auto taken = [&] {
    const auto trace = line.trace();
    return std::any_of(trace.begin(), trace.end(), [](const sim::TraceEntry& e) { return e.received; });
  };
  while (!taken() && Clock::now() < until) ::usleep(1000);
  host.write("ALL1\r");  // while the simulator holds the HL1 reply
  std::vector<std::string> reads;  // each read of the host, as it came
  std::string all;
  while (std::count(all.begin(), all.end(), '\r') < 2 && Clock::now() < until) {
    std::string got = host.read_some(100);
    if (got.empty()) continue;
    reads.push_back(got);
    all += got;
  }
  ASSERT_EQ(all, "9000\r-9000\r");
  reads.pop_back();  // the last read ends with the last line end
  for (const std::string& r : reads) EXPECT_NE(r.back(), '\r') << "a read ended at a line end before the next reply";
}

TEST(SimLine, WithoutPacingTheReplyComesAtOnce) {
  sim::Instrument line;
  line.add_unit('A');
  HostLine host(line.start());
  auto t0 = Clock::now();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(host.ask("AFS1\n"), "10000");
  EXPECT_LT(ms_since(t0) / 50, 5.0);
}

}  // namespace

namespace {

TEST(SimLine, StreamsRecordsUntilStopped) {
  sim::Instrument line;
  line.add_unit('A');
  HostLine host(line.start());
  EXPECT_EQ(host.ask("AZZYC0\n"), "OK");
  std::string records = host.read_for(300);
  auto count = std::count(records.begin(), records.end(), '\r');
  EXPECT_GE(count, 10);  // about 100 a second (fewer on a busy machine)
  EXPECT_LE(count, 40);
  EXPECT_EQ(records.substr(0, records.find('\r')).size(), 8u + 1 + 4 + 1 + 4);
  host.write("AZZ\n");
  std::string tail = host.read_for(100);
  ASSERT_GE(tail.size(), 3u);
  EXPECT_EQ(tail.substr(tail.size() - 3), "OK\r");
  EXPECT_EQ(host.read_for(100), "");
}

// The data recorder starts the output, then sets a pattern and enters test
// mode: each reply stands alone on the line and the output runs on.
TEST(SimLine, OutputRunsOnThroughOtherCommandsAndKeepsAwayFromRepliesWhenAsked) {
  sim::Instrument line;
  line.add_unit('A');
  line.set_reply_quiet(true);
  HostLine host(line.start());
  EXPECT_EQ(host.ask("AZZXC1\n"), "OK");
  host.read_for(100);
  for (const char* command : {"ASPA4000\n", "AT1\n"}) {
    host.write(command);
    std::string got = "\r" + host.read_for(300);
    EXPECT_NE(got.find("\rOK\r"), std::string::npos) << command << got;
  }
  std::string records = host.read_for(300);
  EXPECT_GE(std::count(records.begin(), records.end(), '\r'), 5);
  EXPECT_TRUE(line.unit('A').test_mode());
  EXPECT_EQ(line.unit('A').stream_mode(), "XC1");
  std::vector<sim::TraceEntry> trace = line.trace();
  for (size_t i = 0; i + 1 < trace.size(); ++i) {
    if (trace[i].received || trace[i].bytes != "OK\r" || trace[i + 1].received) continue;
    EXPECT_GE(trace[i + 1].seconds - trace[i].seconds, 0.049) << "a record close behind reply " << i;
  }
}

TEST(SimLine, AnOverlongLineIsDroppedAndTheNextOneAnswered) {
  sim::Instrument line;
  line.add_unit('A');
  HostLine host(line.start());
  host.write(std::string(5000, 'A'));
  EXPECT_EQ(host.ask("\nAVR\n"), "Model Z32A v7.5");
}

TEST(SimLine, TraceFileHoldsEveryLineWithTimeStamps) {
  std::string path = ::testing::TempDir() + "zelmsim_trace" + std::to_string(::getpid()) + ".txt";
  sim::Instrument line;
  line.add_unit('A');
  ASSERT_TRUE(line.set_trace_file(path));
  HostLine host(line.start());
  host.ask("ACT\n");
  host.ask("AL1\n");
  line.stop();
  std::ifstream in(path);
  std::vector<std::string> rows;
  for (std::string row; std::getline(in, row);) rows.push_back(row.substr(row.find(' ') + 1));
  EXPECT_EQ(rows, (std::vector<std::string>{"< ACT", "> 32\\r", "< AL1", "> CH1      1.2345 lbs\\x01\\r"}));
  EXPECT_FALSE(line.set_trace_file("/nonexistent-folder/trace.txt"));
}

}  // namespace

namespace {

// The host's Retry closes and reopens the port: a late reply to the old
// attempt must not wait in the line for the new one.
TEST(SimLine, AReplySentWhileNoHostHasTheLineOpenIsLost) {
  sim::Instrument line;
  line.add_unit('A');
  line.add_fault(sim::Fault(sim::FaultKind::delay).for_key("VR").times(1).with_ms(100));
  std::string path = line.start();
  {
    HostLine host(path);
    host.write("AVR\n");
    ::usleep(20000);
  }
  ::usleep(500000);
  HostLine again(path);
  EXPECT_EQ(again.ask("ACT\n"), "32");
}

}  // namespace
