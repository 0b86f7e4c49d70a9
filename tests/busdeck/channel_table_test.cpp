/*
 * Checks the channel table's row functions directly, without a window or a link. A stored text
 * goes through apply_setting into a row, and setting_text and setting_key turn a row back into
 * what is stored. Further tests cover the plotted height, the efficiency pairs and the filling of
 * rows from unit replies. Rows are mostly local values; the one test that uses the shared
 * channel_table() fills it first and clears it at the end.
 */
#include "busdeck/channel_table.h"

#include <gtest/gtest.h>

#include "busdeck/bus_channel.h"
#include "busdeck/busdeck_bas.h"
#include "link/connection.h"

namespace {

using namespace busdeck;

// The first two members are the input; the rest is the result expected from apply_setting and the
// row's state after it.
struct SettingCase {
  const char* text;
  bool none_slot;
  bool applied;
  int colour_index;
  float lower, upper;
  bool graph;
  float multiplier;
};

// The row before each case holds colour 2, limits 1..2, graphed, multiplier 4.
bus_channel sample_row() {
  // The values are distinct from those the cases store, so a field that was left alone can be told
  // from one that was written or reset.
  bus_channel row;
  row.colour_index = 2;
  row.colour = palette_colour(2);
  row.lower = 1;
  row.upper = 2;
  row.graph = true;
  row.multiplier = 4;
  return row;
}

// The result tells whether the text had five fields, not whether they were usable: "x,y,z,maybe,w"
// counts as applied although it changes nothing.
TEST(ChannelSetting, StoredTextsAreReadFieldByField) {
  const SettingCase cases[] = {
      {"3,-10,10,True,1", false, true, 3, -10, 10, true, 1},
      {"3,5,5,True,1", false, true, 3, 5, 6, true, 1},        // equal limits kept apart
      {"0,0,0,True,0", false, true, 0, 0, 1, true, 0},        // a first start's default text
      {"3,-10,10,True", false, false, 2, 1, 2, true, 4},      // four fields: ignored
      {"3,-10,10,True,1,7", false, false, 2, 1, 2, true, 4},  // six fields: ignored
      {"99,-10,10,True,1", false, true, 0, -10, 10, true, 1}, // an index past the palette reads as 0
      {"-1,-10,10,True,1", false, true, 0, -10, 10, true, 1},
      {"5,-10,10,True,1", true, true, 0, -10, 10, true, 1},   // an empty slot is never graphed
      {"x,y,z,maybe,w", false, true, 2, 1, 2, true, 4},       // fields that are no numbers keep the row's
      {"7,0.5,2.5,False,1.5", false, true, 7, 0.5f, 2.5f, false, 1.5f},
      {"7,0,1,0,1", false, true, 7, 0, 1, false, 1},          // a number for the flag
      {"7,0,1,-1,1", false, true, 7, 0, 1, true, 1},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.text);
    bus_channel row = sample_row();
    EXPECT_EQ(apply_setting(row, c.text, c.none_slot), c.applied);
    EXPECT_EQ(row.colour_index, c.colour_index);
    // The colour has to follow the index: 99 is stored as index 0, so the row must also hold the
    // colour of index 0.
    EXPECT_EQ(row.colour, palette_colour(c.colour_index));
    EXPECT_FLOAT_EQ(row.lower, c.lower);
    EXPECT_FLOAT_EQ(row.upper, c.upper);
    EXPECT_EQ(row.graph, c.graph);
    EXPECT_FLOAT_EQ(row.multiplier, c.multiplier);
  }
}

// The limits are separated even when the text is refused: "1,2" has too few fields, yet 0 and 0
// become 0 and 1.
TEST(ChannelSetting, LimitsThatStayEqualAreKeptApart) {
  // A new row (limits 0 and 0) whose stored text leaves them as they are:
  // fields that are no numbers, or a text that is not applied at all.
  for (const char* text : {"3,x,y,True,1", "3,,,True,1", "1,2", "3,-10,10,True,1,7"}) {
    SCOPED_TRACE(text);
    bus_channel row;
    apply_setting(row, text, false);
    EXPECT_EQ(row.lower, 0);
    EXPECT_EQ(row.upper, 1);
  }
}

TEST(ChannelSetting, TextAndKeyOfARow) {
  bus_channel row;
  row.unit_id = "A";
  row.channel = "2";
  row.graph = true;
  // Writing does not separate equal limits; only reading does, so a new row is stored with 0 and
  // 0.
  EXPECT_EQ(setting_text(row), "0,0,0,True,0");
  EXPECT_EQ(setting_key(row), "A-CHANNEL-2");
  row.colour_index = 3;
  row.lower = -10;
  row.upper = 10.5f;
  row.graph = false;
  row.multiplier = 0.1f;
  EXPECT_EQ(setting_text(row), "3,-10,10.5,False,0.1");
  bus_channel read_back;
  ASSERT_TRUE(apply_setting(read_back, setting_text(row), false));
  EXPECT_EQ(setting_text(read_back), setting_text(row));

  row.unit_id = "EFF";
  row.channel = "B/A";
  EXPECT_EQ(setting_key(row), "EFF-CHANNEL-B/A");
}

TEST(ChannelSetting, PaletteByIndex) {
  EXPECT_EQ(palette_colour(0), 0x000000);
  EXPECT_EQ(palette_colour(1), 0x800000);  // blue 0, 0, 128 as 0x00BBGGRR
  EXPECT_EQ(palette_colour(3), 0x808000);  // cyan 0, 128, 128
  EXPECT_EQ(palette_colour(7), 0xC0C0C0);
  EXPECT_EQ(palette_colour(12), 0x0000FF);  // light red
  EXPECT_EQ(palette_colour(14), 0x00FFFF);  // light yellow
  EXPECT_EQ(palette_colour(15), 0xFFFFFF);
  // An index outside 0 to 15 gives the same value as black, so the colour alone does not show that
  // the index was bad.
  EXPECT_EQ(palette_colour(16), 0);
  EXPECT_EQ(palette_colour(-1), 0);
}

// Only equality is corrected, by raising the upper limit by 1: 5 and 5 become 5 and 6, while the
// reversed pair 6 and 5 stays.
TEST(ChannelTable, EqualLimitsAreKeptApart) {
  auto& table = channel_table();
  table.assign(2, bus_channel{});
  table[0].lower = table[0].upper = 5;
  table[1].lower = 6;
  table[1].upper = 5;
  fix_equal_limits(int16_t{0});
  fix_equal_limits(int16_t{1});
  fix_equal_limits(int16_t{7});  // past the end: nothing
  EXPECT_EQ(table[0].upper, 6);
  EXPECT_EQ(table[1].upper, 5);
  // The table is shared, so rows left here would be seen by later tests.
  table.clear();
}

// The height is (value - lower) / (upper - lower), held within -10 and 10. For 1000 that is 1010 /
// 20 = 50.5, cut to 10.
TEST(ChannelTable, GraphHeightIsLimitedToTenChartHeights) {
  bus_channel row;
  row.lower = -10;
  row.upper = 10;
  EXPECT_FLOAT_EQ(graph_y(row, 0), 0.5f);
  EXPECT_FLOAT_EQ(graph_y(row, 10), 1);
  EXPECT_FLOAT_EQ(graph_y(row, 1000), 10);
  EXPECT_FLOAT_EQ(graph_y(row, -1000), -10);
}

TEST(ChannelTable, EfficiencyFiguresForOneToFourUnits) {
  struct Case {
    int units;
    std::vector<std::string> names;
    std::vector<std::pair<int, int>> rows;  // numerator, denominator
  };
  // The rows paired are the units' third channels, at 3 * unit + 2: 2, 5, 8 and 11. Neighbours
  // come first, then last over first from three units on; with two units both are the same pair.
  const Case cases[] = {
      {1, {}, {}},
      {2, {"B/A"}, {{5, 2}}},
      {3, {"B/A", "C/B", "C/A"}, {{5, 2}, {8, 5}, {8, 2}}},
      {4, {"B/A", "C/B", "D/C", "D/A"}, {{5, 2}, {8, 5}, {11, 8}, {11, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    std::vector<bus_channel> table(static_cast<size_t>(3 * c.units));
    for (int r = 0; r < 3 * c.units; ++r) table[static_cast<size_t>(r)].unit_id = std::string(1, 'A' + r / 3);
    const int m = efficiency_count(true, c.units);
    ASSERT_EQ(m, static_cast<int>(c.names.size()));
    EXPECT_EQ(efficiency_count(false, c.units), 0);
    for (int j = 0; j < m; ++j) {
      EXPECT_EQ(efficiency_name(table, c.units, j, m), c.names[static_cast<size_t>(j)]);
      efficiency_rows pair = efficiency_pair(j, m);
      EXPECT_EQ(pair.numerator, c.rows[static_cast<size_t>(j)].first);
      EXPECT_EQ(pair.denominator, c.rows[static_cast<size_t>(j)].second);
    }
  }
}

TEST(ChannelTable, ChannelRowFromTheUnitsReplies) {
  bus_channel row;
  fill_channel_row(row, "B", 2, "lbs", "10000", "RONK", "20");
  EXPECT_EQ(row.unit_id, "B");
  EXPECT_EQ(row.channel, "2");
  EXPECT_EQ(row.units, "lbs");
  EXPECT_EQ(row.full_scale, 10000);
  EXPECT_EQ(row.kind, "RONK");
  EXPECT_EQ(row.last_value, kNoPoint);
  EXPECT_EQ(row.format, "####0.0");
  EXPECT_FLOAT_EQ(row.resolution, static_cast<float>(zlink::display_resolution(10000, 2, 4)));
  EXPECT_TRUE(row.graph);

  // After Ignore on a silent unit the replies are empty: the row keeps its
  // full scale and display step.
  fill_channel_row(row, "B", 2, "", "", "", "");
  EXPECT_EQ(row.full_scale, 10000);
  EXPECT_FLOAT_EQ(row.resolution, static_cast<float>(zlink::display_resolution(10000, 2, 4)));
  // A row without earlier values has no step to keep, so empty replies leave its resolution at 0.
  bus_channel fresh;
  fill_channel_row(fresh, "B", 2, "", "", "", "");
  EXPECT_EQ(fresh.resolution, 0);

  bus_channel eff;
  fill_efficiency_row(eff, "C/B");
  EXPECT_EQ(eff.unit_id, "EFF");
  EXPECT_EQ(eff.channel, "C/B");
  EXPECT_EQ(eff.units, "C/B");
  EXPECT_EQ(eff.kind, "EFF");
  EXPECT_EQ(eff.full_scale, 100);
  EXPECT_EQ(eff.multiplier, 1);
}

}  // namespace
