// What the recorder needs of the simulated instrument: the stream rate and
// its counts, a record put before a reply and the pattern letters of older
// firmware.
#include <gtest/gtest.h>

#include <chrono>

#include "sim/instrument.h"

namespace {

using namespace std::chrono_literals;

TEST(LogrecSim, StreamRateAndCounts) {
  sim::Unit u('A');
  u.set_stream_rate(1000);
  const sim::Clock::time_point t0{};
  ASSERT_EQ(u.command("ZZXC1", t0).text, "OK");
  EXPECT_FALSE(u.stream_record(t0));
  EXPECT_TRUE(u.stream_record(t0 + 1ms));
  // Taken late: the records between are due too, though never made.
  EXPECT_TRUE(u.stream_record(t0 + 10ms));
  EXPECT_FALSE(u.stream_record(t0 + 10ms));
  EXPECT_EQ(u.stream_counts().due, 10);
  u.note_record(true);
  u.note_record(false);
  EXPECT_EQ(u.stream_counts().sent, 1);
  EXPECT_EQ(u.stream_counts().dropped, 1);
  // At the line's limit a record is due whenever the line asks.
  u.set_stream_rate(sim::line_limit_rate);
  u.clear_stream_counts();
  ASSERT_EQ(u.command("ZZYC0", t0).text, "OK");
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(u.stream_record(t0 + i * 1ns));
  EXPECT_EQ(u.stream_counts().due, 3);
  EXPECT_EQ(u.command("ZZ", t0).text, "OK");
  EXPECT_FALSE(u.stream_record(t0 + 1s));
}

TEST(LogrecSim, ARecordBeforeTheReplyOnlyWhileTheOutputRuns) {
  sim::Instrument line;
  line.add_unit('A').set_noise(0);
  line.add_fault(sim::Fault(sim::FaultKind::record).for_unit('A').for_key("T0"));
  EXPECT_EQ(line.exchange("AT0"), "OK\r");
  EXPECT_EQ(line.exchange("AZZYC2"), "OK\r");
  const std::string out = line.exchange("AT0");
  ASSERT_EQ(out.size(), 17u) << out;  // "SSSSSSSS,RRRR\r" then "OK\r"
  EXPECT_EQ(out[8], ',');
  EXPECT_EQ(out.substr(13), "\rOK\r");
}

TEST(LogrecSim, PatternLettersPastLOnlyAbove40) {
  struct Case {
    const char* identity;
    const char* spm;
  } cases[] = {{"Model Z32A v4.0", "!E"}, {"Model Z32A v3.9", "!E"}, {"Model Z32A v4.01", "0000"},
               {"Model Z32A v10.2", "0000"}, {"Model Z32+ v1.05", "0000"}};
  for (const Case& c : cases) {
    sim::Unit u('A');
    u.set_identity(c.identity);
    EXPECT_EQ(u.command("SPM").text, c.spm) << c.identity;
    EXPECT_EQ(u.command("SPL").text, "0000") << c.identity;
  }
}

}  // namespace
