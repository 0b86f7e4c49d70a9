/*
 * Checks the calculations behind a polling cycle without a window or a line: values go in and the
 * number, colour or text to display comes out. Readings are rounded, status and I/O words become
 * colours, clock times become boundaries and captions, and a saved row keeps its columns. The
 * roster tests differ in that they use stored settings and a roster held outside the test object,
 * so the order of their steps matters.
 */
#include "busdeck/poll_cycle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "busdeck/data_row.h"
#include "busdeck/unit_roster.h"
#include "library/settings.h"
#include "link/szelm.h"
#include "tests/support/temp_env.h"

namespace {

using namespace busdeck;

TEST(PollCycle, ReadingsAreRoundedToTheDisplayStep) {
  struct Case {
    double value;
    float step;
    float shown;
  };
  // Halves round upwards, not away from zero: 0.25 / 0.5 is 0.5 and goes to one step, while -0.5
  // goes to 0 and -0.52 to minus one step.
  const Case cases[] = {
      {0.25, 0.5f, 0.5f}, {-0.25, 0.5f, 0}, {-0.26, 0.5f, -0.5f}, {1.2345, 0.01f, 1.23f},
      {1.235, 0.01f, 1.24f}, {49.99, 5, 50}, {1.2345, 0, 1.2345f},  // no step: unrounded
      {1e300, 0, HUGE_VALF}, {-1e300, 0.5f, -HUGE_VALF},  // beyond single precision
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_FLOAT_EQ(rounded_reading(c.value, c.step), c.shown);
  }
}

TEST(PollCycle, LampsAndAlarmOfAStatusByte) {
  struct Case {
    int32_t status;
    int32_t lamps[3];
    bool alarm;
  };
  // Lamps 0, 1 and 2 follow bits 0x04, 0x02 and 0x01. Adding 0x08 turns lamp 0 red and adding 0x40
  // turns lamp 2 red. 0x80 alone lights no lamp and raises no alarm.
  const Case cases[] = {
      {0x0C, {kRed, kWhite, kWhite}, true},     {0x04, {kYellow, kWhite, kWhite}, true},
      {0x02, {kWhite, kGreen, kWhite}, true},   {0x01, {kWhite, kWhite, kYellow}, true},
      {0x41, {kWhite, kWhite, kRed}, true},     {0x80, {kWhite, kWhite, kWhite}, false},
      {0x00, {kWhite, kWhite, kWhite}, false},  {0x07, {kYellow, kGreen, kYellow}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(lamp_colour(c.status, v), c.lamps[v]) << "lamp " << v;
    EXPECT_EQ(status_alarm(c.status), c.alarm);
  }
}

TEST(PollCycle, LogicIoBoxes) {
  // The word is hexadecimal: 0x41 is 64 + 1, so bits 6 and 0 are set.
  auto word = parse_io_word("0041");
  ASSERT_TRUE(word);
  for (int b = 0; b < 16; ++b) EXPECT_EQ(io_box_colour(*word, b), b == 0 || b == 6 ? kRed : kWhite) << b;
  EXPECT_EQ(io_box_colour(0x8000, 15), kRed);
  for (const char* bad : {"", "00G1", "12345", "!E"}) EXPECT_FALSE(parse_io_word(bad)) << bad;
}

TEST(PollCycle, EfficiencyFigures) {
  struct Case {
    float multiplier, numerator, denominator;
    const char* caption;
  };
  // The figure is a percentage: 2.5 * 1 / 4 * 100 is 62.50. A zero denominator gives 0.00 instead
  // of a division.
  const Case cases[] = {
      {1, 50, 100, "50.00"}, {1, 50, 0, "0.00"}, {2.5f, 1, 4, "62.50"}, {1, -3, 9, "-33.33"}, {1, 0.001f, 1, "0.10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(efficiency_text(efficiency_figure(c.multiplier, c.numerator, c.denominator)), c.caption);
  }
}

TEST(PollCycle, ClockBoundariesAndTexts) {
  EXPECT_TRUE(crossed_boundary(0, 100, 100));
  EXPECT_FALSE(crossed_boundary(150, 199.9, 100));
  EXPECT_TRUE(crossed_boundary(199.9, 200, 100));
  // Days after the machine started single milliseconds still count.
  const double days = 5.0 * 24 * 3600 * 1000;
  // Five days are 432,000,000 ms, where a float moves in steps of 32 ms; the times must stay
  // double.
  EXPECT_TRUE(crossed_boundary(days + 99, days + 100, 100));
  // 25 in 200 ms is 25 * 1000 / 200 = 125 a second. Below one, the leading zero is dropped.
  EXPECT_EQ(rate_text(25, 200), "125.00 Hz");
  EXPECT_EQ(rate_text(1, 4000), ".25 Hz");
  EXPECT_EQ(row_time_text(50), ".050");
  EXPECT_EQ(row_time_text(1234.4), "1.234");
  EXPECT_EQ(row_time_text(days + 1) .substr(0, 6), "432000");
}

TEST(DataRow, SkippedUnitsKeepTheColumns) {
  data_row row(50);
  row.add_field("1.5");
  row.add_field("OVLD");
  row.add_field("-2");
  // A skipped unit adds three empty fields, so 50.00 stays in its column.
  row.add_skipped_unit();
  row.add_field("50.00");
  EXPECT_EQ(row.text(), ".050,1.5,OVLD,-2,,,,50.00");
}

class Roster : public zelm_test::TempEnv {};

TEST_F(Roster, KeepsLettersOnlyAndTellsAbsentFromEmpty) {
  EXPECT_EQ(roster_letters("A\nB;c\r1z"), "ABcz");
  zlink::set_unit_id("Q");
  EXPECT_EQ(stored_unit_roster(), "Q");  // nothing stored: the link's unit
  library::save_setting(kSettingsApp, kDeckSection, kRosterKey, "");
  EXPECT_EQ(stored_unit_roster(), "");
  set_unit_roster("AB\nVR");
  EXPECT_EQ(unit_roster(), "ABVR");
  store_unit_roster();
  EXPECT_EQ(library::get_setting(kSettingsApp, kDeckSection, kRosterKey, "?"), "ABVR");
  // The roster outlives this test, so it is reset for the next one.
  set_unit_roster("");
}

}  // namespace
