/*
 * Decodes the logic I/O words of a configuration into an IoSheet and checks which rows show and
 * how their bits read. Bit masks split a word into groups of characters, and decode_io_lines puts
 * these into input, output and pattern rows. The identity line's modules decide which channel rows
 * may show, while the pattern count is passed in by the caller.
 */
#include "cfglist/io_sheet.h"

#include <gtest/gtest.h>

#include "tests/cfglist/sheet_fixture.h"

namespace cfglist {
namespace {

using cfglist_test::id_line;
using Lines = std::vector<std::string>;
using Cells = std::vector<std::string>;

// Channels count from 1 and rows from 'A', so channel 2 row K is kInputRowsPerChannel + 10.
// Nothing checks the range, and the reference lives as long as the sheet.
const IoRow& input_row(const IoSheet& s, int ch, char row) {
  return s.input_actions[static_cast<size_t>((ch - 1) * kInputRowsPerChannel + (row - 'A'))];
}
const IoRow& output_row(const IoSheet& s, int ch, char row) {
  return s.output_events[static_cast<size_t>((ch - 1) * kOutputRowsPerChannel + (row - 'A'))];
}

TEST(IoBits, GroupsLowestBitFirst) {
  // The mask picks the group and its lowest bit comes first: 0x1000 is the first of four bits in
  // 0xF000. In 0x0FC0, bit 0x0080 is the second of six, hence "-1----".
  EXPECT_EQ(bit_text(0x1081, 0xF000), "1---");
  EXPECT_EQ(bit_text(0x1081, 0x003F), "1-----");
  EXPECT_EQ(bit_text(0x1081, 0x0FC0), "-1----");
  EXPECT_EQ(bit_text(-1, 0x0FC0), "111111");
  EXPECT_EQ(bit_text(0, 0), "");
  // Cared bits keep the "1" of the match values; clear cared bits read "0".
  EXPECT_EQ(care_text(0x0003, 0x003F, bit_text(0x0001, 0x003F)), "10----");
  EXPECT_EQ(care_text(0x0003, 0xF000, "----"), "----");
  EXPECT_EQ(care_text(0x0003, 0x003F, ""), "11----");  // no match values shown yet
}

TEST(IoSheetDecoding, RowsOfTheFileShowTheirBits) {
  IoSheet s =
      decode_io_lines({id_line("Model Z32A v7.5", "RONK,WEPI,CALC"), "SPA\t0001", "SPB\t0003", "SPC\t0041", "SPD\t0FFF",
                       "IA1A\t1081", "IA1B\t0000", "IA2K\t0002", "IA3I\t1000", "IA1K\t1000", "OE3J\t0800"},
                      8);
  EXPECT_EQ(input_row(s, 1, 'A').cells, (Cells{"1---", "1-----", "-1----"}));
  EXPECT_EQ(input_row(s, 1, 'A').title, "Tare ");
  EXPECT_TRUE(input_row(s, 1, 'B').visible);  // 0000 shows dashes
  EXPECT_EQ(input_row(s, 1, 'B').cells, (Cells{"----", "------", "------"}));
  // Channel rows start hidden; a line in the file shows its row, even when the word is zero.
  EXPECT_FALSE(input_row(s, 1, 'C').visible);  // not in the file
  EXPECT_FALSE(input_row(s, 1, 'K').visible);  // row K only on a counter module
  EXPECT_TRUE(input_row(s, 2, 'K').visible);
  EXPECT_FALSE(input_row(s, 3, 'I').visible);  // a calculated channel has rows A to H
  EXPECT_EQ(output_row(s, 3, 'J').cells, (Cells{"------", "-----1"}));
  EXPECT_EQ(output_row(s, 3, 'J').title, "NOT At Min ");
  ASSERT_EQ(s.patterns.size(), 8u);
  // "SPA" supplies the match bits and "SPB" the cared ones: 0001 under 0003 gives a 1, then a 0
  // for the second bit.
  EXPECT_EQ(s.patterns[0].cells, (Cells{"----", "10----", "------"}));
  EXPECT_EQ(s.patterns[0].title, "Pattern 1 ");
  // 0041 has bits 0 and 6 set, which are the first bits of the two output groups.
  EXPECT_EQ(s.pattern_outputs[0].cells, (Cells{"1-----", "1-----"}));
  EXPECT_EQ(s.pattern_outputs[1].cells, (Cells{"111111", "111111"}));
  EXPECT_EQ(s.pattern_outputs[0].title, "Pattern 1 OUT ");
  EXPECT_EQ(s.pattern_outputs[1].title, "NOT Pattern 1 OUT ");
  EXPECT_TRUE(s.pattern_outputs[15].visible);  // pattern rows are never hidden
}

TEST(IoSheetDecoding, StateMachineNamesTheOutputRows) {
  IoSheet s = decode_io_lines({"SS\t2000"}, 3);
  EXPECT_EQ(s.pattern_outputs[0].title, "State 1 OUT ");
  // Each pattern has two output rows, plain and NOT, so index 5 is the NOT row of the third. The
  // pattern's own title does not change.
  EXPECT_EQ(s.pattern_outputs[5].title, "NOT State 3 OUT ");
  EXPECT_EQ(s.patterns[2].title, "Pattern 3 ");
  EXPECT_EQ(decode_io_lines({"SS\t0400"}, 3).pattern_outputs[0].title, "Pattern 1 OUT ");
}

TEST(IoSheetDecoding, EmptySlotsOneAndTwoShowNothing) {
  const Lines body = {"IA1A\t0001", "IA2A\t0001", "IA3A\t0001", "OE1A\t0001", "OE2A\t0001", "OE3A\t0001"};
  Lines lines = {id_line("Model Z32A v7.5", "NONE,NONE,NONE")};
  lines.insert(lines.end(), body.begin(), body.end());
  IoSheet s = decode_io_lines(lines, 8);
  EXPECT_FALSE(input_row(s, 1, 'A').visible);
  EXPECT_FALSE(output_row(s, 2, 'A').visible);
  // An empty third slot still shows its rows, unlike the first two.
  EXPECT_TRUE(input_row(s, 3, 'A').visible);
  EXPECT_TRUE(output_row(s, 3, 'A').visible);
}

// Lines without a place on the sheet change nothing (and stay in bounds).
TEST(IoSheetDecoding, DamagedLinesAreSkipped) {
  // With three patterns the words end at "SPL". "SPM" is one past that, "SP@" one before "SPA",
  // and "SP`" would be the last word of an eighth pattern.
  IoSheet s = decode_io_lines({id_line("Model Z32A v4.0", "WEPI,WEPI,WEPI"), "IA9A\t0001", "IA1Z\t0001", "OE2K\t0001",
                               "OE0A\t0001", "SPM\t0001", "SP`\t0001", "SP@\t0001", "# ID:", "IA1"},
                              3);
  for (const IoRow& r : s.input_actions) EXPECT_FALSE(r.visible) << r.title;
  for (const IoRow& r : s.output_events) EXPECT_FALSE(r.visible) << r.title;
  // Untouched pattern cells are empty strings; dashes would mean that a word had been decoded.
  for (const IoRow& r : s.patterns) EXPECT_EQ(r.cells, (Cells{"", "", ""}));
  // Without a firmware version there are no pattern rows at all.
  EXPECT_TRUE(decode_io_lines({"SPA\t0001"}, 0).patterns.empty());
}

}  // namespace
}  // namespace cfglist
