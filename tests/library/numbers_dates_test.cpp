/*
 * Compares the date, clock, pause and number helpers, and then the version and command line, with
 * fixed results. The clock and the sleep are replaced through hooks, so no test waits or depends
 * on the real time. These hooks and the command line override point at locals of the test, so each
 * test clears what it set before it returns.
 */
#include "library/numbers_dates.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>

#include "library/program_info.h"
#include "platform/clock.h"

namespace {

using namespace library;

QDateTime at(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

// Single-digit parts are padded to two places in the readable form. The compact form has seven
// characters for all three dates.
TEST(NumbersDates, TimeStamps) {
  EXPECT_EQ(date_time_text(at(2026, 12, 16, 15, 29, 42), "T"), "2026-12-16T15:29:42");
  EXPECT_EQ(date_time_text(at(2026, 1, 2, 3, 4, 5), " "), "2026-01-02 03:04:05");
  EXPECT_EQ(compact_time_stamp(at(2026, 12, 16, 15, 29, 42)), "vGcgftG");
  EXPECT_EQ(compact_time_stamp(at(2000, 1, 1, 0, 0, 0)), "vg11000");
  EXPECT_EQ(compact_time_stamp(at(2026, 10, 31, 23, 59, 59)), "vGavnXX");
}

// clock_ms remembers earlier readings, so the order of the ticks matters. Falling from 4294967295
// to 5 counts one wrap and adds 4294967296; passing from 2147483647 to 2147483648 must not count
// another.
TEST(NumbersDates, ClockCountsWraps) {
  uint32_t tick = 0;
  platform::set_clock_hook([&] { return tick; });
  // The record starts at zero: a first reading above 2^31 counts one step.
  tick = 3000000000u;
  EXPECT_DOUBLE_EQ(clock_ms(), 3000000000.0);
  tick = 4294967295u;
  EXPECT_DOUBLE_EQ(clock_ms(), 4294967295.0);
  tick = 5;
  EXPECT_DOUBLE_EQ(clock_ms(), 4294967296.0 + 5);
  tick = 2147483647u;
  EXPECT_DOUBLE_EQ(clock_ms(), 4294967296.0 + 2147483647.0);
  tick = 2147483648u;
  EXPECT_DOUBLE_EQ(clock_ms(), 4294967296.0 + 2147483648.0);
  platform::set_clock_hook(nullptr);
}

TEST(NumbersDates, PauseYieldsAndSleepsUnlessNegative) {
  std::vector<std::string> log;
  platform::set_sleep_hook([&](uint32_t ms) { log.push_back("sleep " + std::to_string(ms)); });
  for (int ms : {0, -1, 25}) {
    // A pending window event runs inside the pause, before its sleep.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { log.push_back("event"); }, Qt::QueuedConnection);
    pause_ms(ms);
  }
  platform::set_sleep_hook(nullptr);
  // Read by pause: 0 gives "event" and "sleep 0", -1 gives "event" alone, 25 gives "event" and
  // "sleep 25".
  EXPECT_EQ(log, (std::vector<std::string>{"event", "sleep 0", "event", "event", "sleep 25"}));
}

// A negative width aligns left, and a text that is too long keeps its first characters, so width 5
// turns 123456.78 into "12345". The pad text is repeated whole for each missing place: "1" in
// width 6 gets "ab" five times, eleven characters in all. Unlike format_number, a value rounded to
// zero keeps its minus.
TEST(NumbersDates, FormatReal) {
  const struct {
    double value;
    int width, decimals;
    bool plus;
    const char* pad;
    const char* text;
  } cases[] = {
      {-3.5, 8, 2, false, "0", "-0003.50"},  {-3.5, 8, 2, false, " ", "   -3.50"},
      {-3.5, -8, 2, false, " ", "-3.50   "}, {2.5, 6, 1, true, " ", "  +2.5"},
      {123456.78, 5, 2, false, " ", "12345"}, {123456.78, 0, 2, false, " ", ""},
      {0.5, 6, -1, false, "", "0.50"},        {1.25, 6, 0, false, "ab", "ababababab1"},
      {-0.004, 7, 2, false, " ", "  -0.00"},  {7, 4, 2, false, "*", "7.00"},
      // Halves round away from zero on the decimal digits, as the display does.
      {2.675, 6, 2, false, " ", "  2.68"},    {-0.125, 6, 2, false, " ", " -0.13"},
      {0.5, 3, 0, false, " ", "  1"},
  };
  for (const auto& c : cases) {
    // format_real writes the decimals back through its argument, so it gets a copy and the table
    // stays constant.
    int32_t d = c.decimals;
    EXPECT_EQ(format_real(c.value, c.width, d, c.plus, c.pad), c.text) << c.value << " " << c.width;
  }
  // A negative count lets format_real choose the decimals and report them in d. Here it reports
  // 11, while the width of 12 has room for "0." and ten digits.
  int32_t d = -2;
  EXPECT_EQ(format_real(0.123456789, 12, d, false, " "), "0.1234567890");
  EXPECT_EQ(d, 11);
}

// format_int never cuts: 123456 in width 3 stays whole, whereas pad_text cuts to the width. Width
// 0 makes pad_text trim both ends instead.
TEST(NumbersDates, FormatIntPadTextMaxOf) {
  EXPECT_EQ(format_int(42, 5, true), "  +42");
  EXPECT_EQ(format_int(-42, -5, false), "-42  ");
  EXPECT_EQ(format_int(123456, 3, false), "123456");
  EXPECT_EQ(pad_text("ab", 4, "*"), "**ab");
  EXPECT_EQ(pad_text("ab", -4, "-"), "ab--");
  EXPECT_EQ(pad_text("abcdef", -3, " "), "abc");
  EXPECT_EQ(pad_text("  a b  ", 0, "x"), "a b");
  EXPECT_EQ(pad_text("   ", 0, "x"), "");
  // The count is held between 1 and the list size: 3 leaves out the 99, 0 still looks at the first
  // value, and 9 looks at both.
  EXPECT_DOUBLE_EQ(max_of(3, {1, 5, 3, 99}), 5);
  EXPECT_DOUBLE_EQ(max_of(0, {4, 9}), 4);
  EXPECT_DOUBLE_EQ(max_of(9, {4, 9}), 9);
}

TEST(ProgramInfo, VersionAndCommandLine) {
  const VersionRecord& v = suite_version();
  EXPECT_EQ(version_text(), std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision));
  const std::vector<std::string> args = {"-nologo", "/data/a b.zelm"};
  set_command_line_for_test(&args);
  // The arguments are joined by one blank without quotes, so the blank inside the path looks like
  // a separator.
  EXPECT_EQ(command_line(), "-nologo /data/a b.zelm");
  set_command_line_for_test(nullptr);
  EXPECT_EQ(executable_name(), "library_tests");
}

}  // namespace
