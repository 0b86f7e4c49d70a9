// The sleep before a reply, learned from the last replies to a command: it
// never starts before enough is known, is not moved by a single early or late
// reply, and comes back below the replies' end within a few of them when
// they suddenly come much sooner.

#include "link/reply_pace.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using zlink::ExpectedReply;
using zlink::ReplySeen;
using std::chrono::microseconds;
using std::chrono::milliseconds;

const zlink::SteadyClock::duration kChar = microseconds(260);  // 38400 baud

void learn(const std::string& line, zlink::SteadyClock::duration end, bool exact = true) {
  zlink::learn_reply(line, kChar, ReplySeen{31, end, exact});
}

TEST(ReplyPace, SleepsShortlyBeforeTheSecondEarliestOfTheLastFourEnds) {
  struct Case {
    const char* line;
    std::vector<int> ends_us;
    int sleep_us;  // 0: no sleep
  } cases[] = {
      {"AP1", {9000, 9260, 9000}, 0},                   // too little known
      {"AP2", {9000, 9260, 9000, 9260}, 9000 - 130},     // half a character early
      {"AP3", {9000, 5000, 9260, 9000}, 9000 - 130},     // one early reply does not cut it short
      {"AP4", {9000, 50000, 9260, 9000}, 9000 - 130},    // nor does one late reply lengthen it
      {"AP5", {50000, 9000, 9260, 9000, 9260}, 9000 - 130},  // the oldest is forgotten
      {"AP6", {40, 60, 50, 45}, 0},                     // a line without pacing: no sleep
  };
  for (const Case& c : cases) {
    for (int us : c.ends_us) learn(c.line, microseconds(us));
    const ExpectedReply expected = zlink::expected_reply(c.line, kChar);
    EXPECT_EQ(expected.length, 31u) << c.line;
    EXPECT_EQ(std::chrono::duration_cast<microseconds>(expected.first_sleep).count(), c.sleep_us) << c.line;
  }
  EXPECT_EQ(zlink::expected_reply("AP9", kChar).length, 0u);
  // At another character time the ends say nothing; the length still holds.
  const ExpectedReply faster = zlink::expected_reply("AP2", microseconds(87));
  EXPECT_EQ(faster.length, 31u);
  EXPECT_EQ(faster.first_sleep.count(), 0);
}

// Replies that came 20 ms after their command now come after 2 ms. Each is
// found whole only after the sleep, which says only that it came sooner; the
// sleep must fall below the new end within a few replies, and settle just
// below it once ends are seen as they come again.
TEST(ReplyPace, ASuddenlyQuickerReplyCostsOnlyAFewLateLooks) {
  const std::string line = "AP7";
  for (int i = 0; i < 4; ++i) learn(line, milliseconds(20));
  const auto end = milliseconds(2);
  int late_looks = 0;
  for (; late_looks < 40; ++late_looks) {
    const auto sleep = zlink::expected_reply(line, kChar).first_sleep;
    if (sleep < end) break;
    learn(line, sleep + microseconds(10), false);
  }
  EXPECT_LE(late_looks, 10);
  for (int i = 0; i < 4; ++i) learn(line, end);
  EXPECT_EQ(zlink::expected_reply(line, kChar).first_sleep, end - kChar / 2);
}

}  // namespace
