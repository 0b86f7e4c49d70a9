/*
 * Pins the command texts built from a key, channel and row, the shape of entries in the command
 * table, and how firmware versions compare with the gates.
 */
#include "link/command_set.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace zlink;

TEST(CommandSet, BuildsCommandTexts) {
  EXPECT_EQ(channel_command("HL", 2) + "150", "HL2150");
  // Rows count from 0 and follow character order from 'A', so row 10 is 'K' and row 31 is '`'.
  EXPECT_EQ(row_command("IA", 1, 10), "IA1K");
  EXPECT_EQ(system_row_command("SP", 31), "SP`");
  EXPECT_EQ(units_command(3, ""), "UN3 ");
  EXPECT_EQ(units_command(1, "lbs"), "UN1lbs");
  EXPECT_EQ(row_letter(0), 'A');
}

TEST(CommandSet, TableHasEachKeyOnceWithItsShape) {
  std::set<std::string> seen;
  // insert gives false in second when the key is already in the set, so a duplicate fails and is
  // named.
  for (const CommandKey& k : command_table()) EXPECT_TRUE(seen.insert(k.key).second) << k.key;
  const CommandKey* ia = find_command("IA");
  ASSERT_NE(ia, nullptr);
  EXPECT_EQ(ia->target, KeyTarget::channel);
  EXPECT_EQ(ia->last_row, 'K');
  EXPECT_EQ(ia->hex_digits, 4);
  EXPECT_EQ(find_command("CF")->hex_digits, 8);
  EXPECT_EQ(find_command("EC")->target, KeyTarget::all_channels);
  EXPECT_FALSE(find_command("TY")->settable);
  EXPECT_EQ(find_command("SP")->last_row, '`');
  EXPECT_EQ(find_command("QQ"), nullptr);
}

// Gates compare the version as a number: "10.1" is above 4.0.
TEST(CommandSet, VersionGatesAreNumeric) {
  struct Case {
    const char* version;
    double gate;
    bool above, below;
  } cases[] = {
      {"4.186", gate::eight_patterns, true, false},
      {"4.0", gate::eight_patterns, false, false},
      {"4", gate::eight_patterns, false, false},
      {"10.1", gate::eight_patterns, true, false},
      {"1.15", gate::min_supported, false, true},
      {"0.9", gate::min_supported, false, true},
      {"1.2", gate::min_supported, false, false},
      {"10", gate::min_supported, true, false},
      {"", gate::io_poll, false, true},
      {"7.5", gate::test_mode_query, true, false},
  };
  // Both comparisons are strict: "4.0" at the eight_patterns gate is neither above nor below.
  // "1.15" is below "1.2" as a decimal number, although 15 is more than 2.
  for (const Case& c : cases) {
    EXPECT_EQ(version_above(c.version, c.gate), c.above) << c.version;
    EXPECT_EQ(version_below(c.version, c.gate), c.below) << c.version;
  }
}

}  // namespace
