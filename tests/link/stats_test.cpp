/*
 * Checks the running statistics of a series of samples and the texts made from them. Samples are
 * added one at a time to a record, from which mean, spread and deviation are read without keeping
 * the samples. The report multiplies these by each scaling's factor, one column per scaling, and
 * also puts the mean on the clipboard. Whether it has uncertainty rows depends on a switch shared
 * by all reports.
 */
#include "link/stats.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/boxes.h"

namespace zlink {
namespace {

stats_record of(std::initializer_list<double> samples) {
  stats_record r = stats_new();
  for (double x : samples) stats_add(r, x);
  return r;
}

// Raw counts, engineering units and percent of full scale, as the noise
// test passes them.
scalings noise_scalings(const std::string& first = "Raw A/D") {
  // A scaling is a name, a factor and an offset; the one with an empty name gets no column. A mean
  // of 2 counts becomes 1.00 lbs and 0.0100 % FS.
  return {scaling{first, 1, 0}, scaling{"lbs", 0.5, 0}, scaling{"% FS", 0.005, 0}, scaling{"", 0, 0}};
}

class StatsReport : public ::testing::Test {
 protected:
  // The switch outlasts a test, so it is put back here; otherwise the tests that expect no
  // uncertainty rows would depend on the order of running.
  void TearDown() override { set_show_uncertainty(false); }
};

// A maximum below the minimum marks a record as empty, hence 1, 0 and a spread of -1.
TEST(Stats, EmptyRecord) {
  stats_record r = stats_new();
  EXPECT_EQ(stats_count(r), 0);
  EXPECT_EQ(stats_mean(r), 0);
  EXPECT_EQ(stats_min(r), 1);
  EXPECT_EQ(stats_max(r), 0);
  EXPECT_EQ(stats_spread(r), -1);
  EXPECT_EQ(stats_stddev(r), 0);
  EXPECT_EQ(stats_range_ratio(r), 0);
}

// The means before each sample are 0, 1 and 1.5, which gives the returned differences. The sum of
// squares grows from 0 to 0.5 to 2, and the deviation is the root of 2 / (3 - 1).
TEST(Stats, RunningUpdateOfThreeSamples) {
  stats_record r = stats_new();
  EXPECT_EQ(stats_add(r, 1), 1);  // the sample minus the mean before it
  EXPECT_EQ(stats_add(r, 2), 1);
  EXPECT_EQ(stats_add(r, 3), 1.5);
  EXPECT_EQ(stats_count(r), 3);
  EXPECT_DOUBLE_EQ(stats_mean(r), 2);
  EXPECT_DOUBLE_EQ(r.sum_sq, 2);
  EXPECT_DOUBLE_EQ(stats_stddev(r), 1);
  EXPECT_EQ(stats_spread(r), 2);
  EXPECT_NEAR(stats_range_ratio(r), 1.1824949, 1e-6);
}

// A negative sample shows that the first one replaces both limits: a mere comparison would leave
// the empty record's maximum of 0.
TEST(Stats, FirstSampleSetsMinimumAndMaximum) {
  stats_record r = of({-7.5});
  EXPECT_EQ(stats_min(r), -7.5);
  EXPECT_EQ(stats_max(r), -7.5);
  EXPECT_EQ(stats_stddev(r), 0);
  // A record made with maximum below minimum is empty: the next sample
  // replaces both.
  stats_record made = stats_make(5, 10, 4, 3, 2);
  // The sum of squares is rebuilt from the deviation and the count: 2 * 2 * (5 - 1) = 16.
  EXPECT_DOUBLE_EQ(made.sum_sq, 16);
  stats_add(made, 100);
  EXPECT_EQ(stats_min(made), 100);
  EXPECT_EQ(stats_max(made), 100);
}

// Four decimals at a ratio of 1, fewer as the factor grows. The step comes at twice a power of
// ten: 1.99 keeps 4, 2.0 gives 3, and 1 / 0.005 = 200 gives 1 where 100 gives 2. The sign does not
// matter, and a zero on either side gives 4.
TEST(Stats, ReportDecimalsFollowTheReferenceScaling) {
  struct Case {
    double factor, reference;
    int decimals;
  } cases[] = {{1, 1, 4},   {10, 1, 3},  {100, 1, 2},  {0.01, 1, 6}, {0, 1, 4},     {1, 0, 4},      {1.99, 1, 4},
               {2.0, 1, 3}, {-10, 1, 3}, {1e-9, 1, 9}, {1e6, 1, 0},  {1, 0.005, 1}, {0.5, 0.005, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(report_decimals(c.factor, c.reference), c.decimals) << c.factor << " against " << c.reference;
}

TEST_F(StatsReport, WithUncertaintyRows) {
  set_show_uncertainty(true);
  std::string text = noise_report_text(of({1, 2, 3}), noise_scalings());
  EXPECT_EQ(text,
            "         3:    Raw A/D        lbs       % FS     Ratios\r\n"
            "      MEAN:        2.0       1.00     0.0100\r\n"
            " MUnc(k=2):        1.4       0.71     0.0071      14100\r\n"
            "    STDDEV:        1.0       0.50     0.0050\r\n"
            " SUnc(k=2):        0.7       0.36     0.0036\r\n"
            "    SPREAD:        2.0       1.00     0.0100      1.182\r\n");
}

TEST_F(StatsReport, RatioCellEndsTheMeanRowWithoutUncertainty) {
  std::string text = noise_report_text(of({1, 2, 3}), noise_scalings());
  EXPECT_EQ(text,
            "         3:    Raw A/D        lbs       % FS     Ratios\r\n"
            "      MEAN:        2.0       1.00     0.0100      14100\r\n"
            "    STDDEV:        1.0       0.50     0.0050\r\n"
            "    SPREAD:        2.0       1.00     0.0100      1.182\r\n");
}

// The offset is subtracted after scaling, 2 * 1 - 1.5 = 0.5. Deviation and spread are differences,
// in which an offset cancels out.
TEST_F(StatsReport, OffsetMarksTheTitleAndShiftsOnlyTheMean) {
  scalings s = {scaling{"Raw A/D", 1, 0}, scaling{"lbs", 1, 1.5}, scaling{"", 0, 0}, scaling{"", 0, 0}};
  std::string text = noise_report_text(of({1, 2, 3}), s);
  EXPECT_EQ(text,
            "         3:    Raw A/D       dlbs     Ratios\r\n"
            "      MEAN:     2.0000     0.5000\r\n"
            "    STDDEV:     1.0000     1.0000\r\n"
            "    SPREAD:     2.0000     2.0000      1.182\r\n");
}

TEST_F(StatsReport, FewSamplesKeepOnlyMeanAndStddev) {
  EXPECT_EQ(noise_report_text(stats_new(), noise_scalings()),
            "         0:    Raw A/D        lbs       % FS\r\n"
            "      MEAN:        0.0       0.00     0.0000\r\n"
            "    STDDEV:        0.0       0.00     0.0000\r\n");
  // Even with the switch on, a single sample brings no uncertainty rows.
  set_show_uncertainty(true);
  EXPECT_EQ(noise_report_text(of({4}), noise_scalings()),
            "         1:    Raw A/D        lbs       % FS     Ratios\r\n"
            "      MEAN:        4.0       2.00     0.0200\r\n"
            "    STDDEV:        0.0       0.00     0.0000\r\n");
}

// With "Raw A/D" as the first name the clipboard gets the mean in that scaling, 2; with another
// name it gets the second scaling's, 2 * 0.5 = 1.
TEST_F(StatsReport, ClipboardTakesTheMeanInTheUsefulScaling) {
  noise_report_text(of({1, 2, 3}), noise_scalings("Raw A/D"));
  EXPECT_EQ(platform::clipboard_text(), "2.000");
  noise_report_text(of({1, 2, 3}), noise_scalings("Counts"));
  EXPECT_EQ(platform::clipboard_text(), "1.0000");
}

TEST(Stats, SummaryLine) {
  EXPECT_EQ(stats_line(of({1, 2, 3}), " "),
            "         3 2.0000000000 1.0000000000 3.0000000000 1.0000000000 1.1824949312");
}

}  // namespace
}  // namespace zlink
