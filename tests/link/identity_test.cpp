/*
 * Checks how replies from the instrument become values the link can use, and how its numbers are
 * written back out as text. Replies go through parse_identity and parse_scale_pair, and the
 * results are compared field by field with tables of expected values. The rest covers the display
 * step chosen for a full scale and the names of channel types. The tests share no state, except
 * that the first switches the locale while its guard object lives.
 */
#include <gtest/gtest.h>

#include "link/command_set.h"
#include "link/connection.h"
#include "link/stats.h"
#include "link/words.h"
#include "tests/support/comma_locale.h"

namespace {

using namespace zlink;

// A German user's locale writes "," for the decimal point: what the link reads
// from the instrument and writes into reports keeps the instrument's ".".
TEST(CommaLocale, InstrumentNumbersKeepThePoint) {
  zelm_test::CommaLocale german;
  // Without the switch the checks would pass whatever parser is used, so the test is skipped
  // rather than counted as a success.
  if (!german.c_library_switched()) GTEST_SKIP() << "no German locale on this system (scripts/setup makes one)";
  const struct {
    const char* reply;
    const char* version;
  } identities[] = {{"Model Z32A v7.5", "7.5"}, {"Model Z32+ v1.05", "8.05"}, {"Model Z32A v10.1", "10.1"}};
  for (const auto& c : identities) {
    Identity id = parse_identity(c.reply);
    EXPECT_TRUE(id.accepted) << c.reply;
    EXPECT_EQ(id.version, c.version) << c.reply;
  }
  // Compared as text, "10.1" would sort below "4", so this needs a numeric comparison.
  EXPECT_TRUE(version_above("10.1", 4.0));
  std::optional<ScalePair> pair = parse_scale_pair("1.5,-2.25");
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->positive, 1.5);
  EXPECT_EQ(pair->negative, -2.25);
  stats_record r = stats_new();
  for (double x : {1.0, 2.0, 3.0}) stats_add(r, x);
  EXPECT_EQ(stats_line(r, " "), "         3 2.0000000000 1.0000000000 3.0000000000 1.0000000000 1.1824949312");
}

// For a "+" reply the version is the number sent plus 7: 1.05 becomes 8.05. The text is rebuilt
// from the number, so "1.20" gives "1.2" and "4.00" gives "4". A refused reply leaves the version
// empty.
TEST(Identity, ParsesTheVrReply) {
  struct Case {
    const char* reply;
    bool accepted;
    const char* version;
    double tick_rate;
    bool plus;
  } cases[] = {
      {"Model Z32A v7.5", true, "7.5", 2000, false},
      {"Model Z32+ v1.05", true, "8.05", 7812.5, true},
      {"Model Z32+ v1.5", true, "8.5", 7812.5, true},
      {"Model Z321 v1.20", true, "1.2", 2000, false},
      {"Model Z32 v4.00", true, "4", 2000, false},     // no edition character
      {"Model Z32A v 4.1", true, "4.1", 2000, false},  // a blank before the number
      {"Model Z32A v1", false, "", 2000, false},       // 13 characters
      {"Model Z32A v1.2345", false, "", 2000, false},  // 17 characters
      {"Model Z32B v7.5", false, "", 2000, false},     // unknown edition: marker at 10
      {"Model ZX2A v7.5", false, "", 2000, false},     // character 8 not a digit
      {"model Z32A v7.5", false, "", 2000, false},
      {"Model Z32A v7.x", false, "", 2000, false},
      {"Model Z32A vinf", false, "", 2000, false},
      {"Model Z32+ vx.05", false, "", 7812.5, true},  // refused, tick rate already set
      {"", false, "", 2000, false},
  };
  for (const Case& c : cases) {
    Identity id = parse_identity(c.reply);
    EXPECT_EQ(id.accepted, c.accepted) << c.reply;
    EXPECT_EQ(id.version, c.version) << c.reply;
    EXPECT_EQ(id.tick_rate, c.tick_rate) << c.reply;
  }
}

// With a third argument of 4 the steps lie near fs / 10000, fitted to the 1-2-5 series: 2500 gives
// 0.25 and so 0.2, 7500 gives 0.75 and so 1. Each k moves one place up the series; k = 7 falls to
// 0.1, k = -1 gives 0, and a zero or negative full scale gives 0.00001.
TEST(Identity, DisplayResolution) {
  struct Case {
    double fs;
    int16_t k;
    double step;
  } cases[] = {{2500, 0, 0.2},   {2500, 1, 0.5}, {3, 0, 0.0002}, {10000, 7, 0.1}, {0, 3, 0.00001}, {100, -1, 0},
               {-5, 0, 0.00001}, {10000, 0, 1},  {10000, 3, 10}, {10000, 6, 100}, {7500, 0, 1}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(display_resolution(c.fs, c.k, 4), c.step) << c.fs << " " << c.k;
  const double series[] = {1, 2, 5, 10, 20, 50, 100};
  for (int16_t k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(display_resolution(10000, k, 4), series[k]);
}

TEST(Identity, ChannelTypesOutsideOneToThreeAreNone) {
  EXPECT_EQ(channel_module_type(0), "NONE");
  EXPECT_EQ(channel_module_type(4), "NONE");
}

}  // namespace
