// The noise test's rules: the channels and stream chosen from the identity,
// the samples a stream read adds, the scale and percent factor, the footer.

#include <gtest/gtest.h>

#include "frontend/noise_test.h"

namespace {

using namespace ostrel;

TEST(NoiseRules, StreamCommandFromTheIdentityAndKind) {
  struct Case {
    const char* identity;
    int16_t kind;
    const char* command;
  };
  // Kind 0 gets XP from v7.4 upwards and XC below it. The version is compared as a number, since
  // v10.1 counts as newer than v7.4 though it sorts lower as text. Kind 1, an unreadable version
  // or an unknown model falls back to XC. The final digit is 1 for a Z02A, otherwise 0.
  const Case cases[] = {
      {"Model Z32A v7.4", 0, "XP0"}, {"Model Z32A v8.0", 0, "XP0"},  {"Model Z32A v7.3", 0, "XC0"},
      {"Model Z32A v0.9", 0, "XC0"}, {"Model Z32+ v1.05", 0, "XC0"}, {"Model Z32A v10.1", 0, "XP0"},
      {"Model Z02A v7.5", 0, "XP1"}, {"Model Z02A v7.5", 1, "XC1"},  {"Model Z32A v7.5", 1, "XC0"},
      {"Mode1 Z32A v7.5", 0, "XC0"}, {"Model Z32A vX", 0, "XC0"},    {"", 0, "XC0"},
  };
  for (const Case& c : cases) EXPECT_EQ(noise_stream_command(c.identity, c.kind), c.command) << c.identity;
  EXPECT_EQ(noise_channel_count("Model Z02A v7.5"), 1);
  EXPECT_EQ(noise_channel_count("Model Z32A v7.5"), 2);
}

TEST(NoiseRules, StreamReadsAddTheirSamples) {
  struct Case {
    const char* text;
    std::vector<double> counts;
    std::vector<double> means;
  };
  // Each field is four hex digits read as a signed 16-bit value: 1A2B is 4096 + 2560 + 32 + 11 =
  // 6699, and FFFF is -1. A malformed field loses only its own channel's sample, but a line with
  // too few fields adds nothing.
  const Case cases[] = {
      {"1A2B,FFFF", {1, 1}, {6699, -1}},
      {"1A2B,XYZ", {1, 0}, {6699, 0}},
      {"1A2B", {0, 0}, {0, 0}},
      {"12345,0001", {0, 1}, {0, 1}},
      {"8000,7FFF", {1, 1}, {-32768, 32767}},
      {"0001,0003\r0003,0005", {2, 2}, {2, 4}},  // two lines in one read
      {"!TIME-OUT:", {0, 0}, {0, 0}},
      {"", {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<zlink::stats_record> records(2, zlink::stats_new());
    add_stream_text(c.text, records);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(zlink::stats_count(records[i]), c.counts[i]) << c.text << " channel " << i + 1;
      // A mean listed beside a zero count is a filler and is not compared.
      if (c.counts[i] > 0) {
        EXPECT_EQ(zlink::stats_mean(records[i]), c.means[i]) << c.text;
      }
    }
  }
  // With one record, a two-field line is dropped whole, so the count stays 1.
  std::vector<zlink::stats_record> one(1, zlink::stats_new());
  add_stream_text("FFFE", one);
  add_stream_text("1A2B,FFFF", one);
  EXPECT_EQ(zlink::stats_count(one[0]), 1);
  EXPECT_EQ(zlink::stats_mean(one[0]), -2);
}

TEST(NoiseRules, ScaleFactorsFooterAndFilter) {
  EXPECT_EQ(noise_scale(-0.5, 2, 3), 3);
  EXPECT_EQ(noise_scale(0, 2, 3), 2);
  EXPECT_EQ(noise_scale(4, 2, 3), 2);
  // 0.5 / 1000 * 100 = 0.05; a zero or non-numeric full scale yields 0 instead of a division.
  EXPECT_DOUBLE_EQ(percent_factor(0.5, "1000"), 0.05);
  EXPECT_EQ(percent_factor(0.5, "0"), 0);
  EXPECT_EQ(percent_factor(0.5, "abc"), 0);
  EXPECT_EQ(percent_factor(0.5, "!TIME-OUT:"), 0);
  EXPECT_EQ(noise_footer("XP0"), "\r\n***** Cal-Zero Offset, Tare, and Filter ignored *****\r\n");
  for (const char* other : {"XP1", "XC0", "XC1"}) EXPECT_EQ(noise_footer(other), "\r\n***** Filter ignored *****\r\n");
  // Exactly two hex digits, in either case, qualify.
  EXPECT_TRUE(restorable_filter("0A"));
  EXPECT_TRUE(restorable_filter("ff"));
  for (const char* bad : {"", "A", "0AB", "!E", "G1"}) EXPECT_FALSE(restorable_filter(bad)) << bad;
}

}  // namespace
