/*
 * Checks the technical report on an instrument's modules and analog outputs, both as finished text
 * and as the commands sent to obtain it. Each test puts a simulated unit on the line, chooses its
 * edition and its three modules, and changes single replies where needed. It then calls report(),
 * which connects, sets the hex byte order, clears the trace and builds the text. The order
 * matters: the unit must be ready before the connection is made, and the trace must be cleared
 * after it, so that received() lists the report's own queries alone.
 */
#include "link/info_ef12.h"

#include <gtest/gtest.h>

#include "library/hexstr.h"
#include "link/szelm.h"
#include "tests/support/instrument_fixture.h"

namespace zlink {
namespace {

// Every row ends in CR LF, the last one too, so a report without its final line break fails the
// comparison.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// The analog-output rows of an edition other than Plus with the
// simulator's span tables: output 1 with labels, output 2 without.
const std::vector<std::string> kAnalogRows = {
    "     Analog Outputs:ANAOUT 1        ANAOUT 2                                        ",
    "          Drive CHN:0x00  =0        0x01  =1                                        ",
    "          CZ Offset:0x0000=0        0x0000=0                                        ",
    "          Plus Gain:0x80  =128      0x80  =128                                      ",
    "         Minus Gain:0x80  =128      0x80  =128                                      ",
    "            0 Volts:0               0                                               ",
    "        0 Volts A/D:0x0000=0        0x0000=0                                        ",
    "        +SPAN Volts:10              10                                              ",
    "          +SPAN A/D:0x7D00=32000    0x7D00=32000                                    ",
    "        -SPAN Volts:-10             -10                                             ",
    "          -SPAN A/D:0x8300=-32000   0x8300=-32000                                   ",
    "         TMC at 10V:0x00  =0        0x00  =0                                        ",
};

class TechInfo : public zelm_test::InstrumentFixture {
 protected:
  // The byte order is set through a library function and outlives the fixture. Without this reset,
  // a test that ran after a Plus unit would decode its hex fields in swapped order.
  void TearDown() override {
    library::set_hex_byte_swap(false);
    InstrumentFixture::TearDown();
  }
  // A unit "B" of the given edition and modules, connected.
  sim::Unit& use_unit(sim::Edition edition, sim::Unit::Modules modules) {
    // The letter given to the simulator and the id given to the link must agree, or the queries
    // would be addressed to a unit that is not on the line. The reference returned lets a test
    // alter replies before report() connects.
    sim::Unit& unit = line.add_unit('B', edition, modules);
    EXPECT_TRUE(set_unit_id("B"));
    return unit;
  }
  std::string report() {
    connect();
    // The "+" in the version reply marks the Plus edition, so this can only be decided after
    // connect(). It sets the order both ways, which means an earlier choice never lingers.
    library::set_hex_byte_swap(version_reply().find('+') != std::string::npos);
    line.clear_trace();
    return technical_info_text();
  }
};

// Three kinds of slot stand side by side: one with a long list of fields, one with a shorter list
// and one that is empty. A column that runs out of fields is filled with blanks, so the other
// columns stay in place. The empty slot shows its type and nothing more.
TEST_F(TechInfo, AmplifierCurrentModuleAndEmptySlot) {
  use_unit(sim::Edition::standard, {"PEXO", "RUXE", "NONE"});
  std::vector<std::string> lines = {
      "                TYPE:PEXO                           TYPE:RUXE                           TYPE:NONE            ",
      "       Plus Scaling:1                      Plus Scaling:1                                               ",
      "      Minus Scaling:-1                    Minus Scaling:-1                                              ",
      "          Cal Flags:0x00050000                Cal Flags:0x00050000                                      ",
      "           CK Flags:0x00  =0                   CK Flags:0x00  =0                                        ",
      "     Prev CZ Offset:0x0000=0                      GGain:0x0100=256                                      ",
      "               Gain:0x0100=256                                                                      ",
      "          Prev Gain:0x0100=256                                                                      ",
      "             Null C:0x0000=0                                                                        ",
      "        Zero Factor:1                                                                               ",
      "                                                                                                ",
  };
  // The channel part takes eleven rows here, including the blank one at its end, and the analog
  // rows follow from row twelve. Their 16-bit values are printed in hex and as signed decimals:
  // 0x8300 is 33536, and less 65536 that is -32000.
  lines.insert(lines.end(), kAnalogRows.begin(), kAnalogRows.end());
  EXPECT_EQ(report(), joined(lines));
  // Per channel TY, @A, CF, CK and @B (TY and @B for an empty slot), per
  // analog output A, @ and two memory reads.
  EXPECT_EQ(received(), (std::vector<std::string>{"BTY1",    "B@A1",    "BCF1",    "BCK1",    "B@B1", "BA1",  "B@A",
                                                  "Bmm0D00", "Bmm0D10", "BTY2",    "B@A2",    "BCF2", "BCK2", "B@B2",
                                                  "BA2",     "B@B",     "Bmm0D14", "Bmm0D24", "BTY3", "B@B3"}));
  // Every report starts from empty lines and queries everything again.
  line.clear_trace();
  EXPECT_EQ(technical_info_text(), joined(lines));
  // Two filled channels take nine queries each, five for the module and four for its analog
  // output, and the empty slot takes two: 9 + 9 + 2 = 20. A smaller number would mean that replies
  // were kept from the first report.
  EXPECT_EQ(received().size(), 20u);
}

TEST_F(TechInfo, CounterAndCalculatedChannel) {
  use_unit(sim::Edition::standard, {"RONK", "WEPI", "CALC"});
  // The reply is hex text, so "21" must appear as 0x21 = 33 and not as decimal 21. It has to be
  // set before report(), which reads it.
  ASSERT_TRUE(line.unit('B').set_param("CK2", "21"));
  std::string text = report();
  EXPECT_NE(text.find("CK Flags:0x21  =33      "), std::string::npos);
  // One row is checked across all three columns: the counter's offset at the left, blanks for the
  // middle module, which has no field left at this height, and the calculated channel's type at
  // the right.
  EXPECT_NE(text.find("     Prev CZ Offset:0x0000=0                                                  Calc Type:0x1A  "
                      "=26       \r\n"),
            std::string::npos);
  // The calculation type 0x1A is the top byte of these flags. On the Plus edition the same channel
  // shows 0x0000001A, with the type in the lowest byte.
  EXPECT_NE(text.find("Cal Flags:0x1A000000"), std::string::npos);
  EXPECT_NE(text.find("RPN String:A               \r\n"), std::string::npos);
}

TEST_F(TechInfo, PlusEdition) {
  // The analog record has to be chosen before report() queries the unit. With it the analog part
  // shrinks to a heading and four rows, and the driving channels are shown as 1 and 2, where the
  // other editions' rows show 0 and 1.
  use_unit(sim::Edition::plus, {"ROMB", "SOPT", "CALC"}).set_plus_analog_record(true);
  // A lone " " below a row is the last blank of that row, since adjacent literals join into one
  // string. Removing it would make the row one character short. The channel part again takes
  // eleven rows, three of them blank at the end, although its fields differ from those of the
  // other editions.
  EXPECT_EQ(
      report(),
      joined({
          "                TYPE:ROMB                           TYPE:SOPT                           TYPE:CALC           "
          " ",
          "          Cal Flags:0x00000500                Cal Flags:0x00000500                Cal Flags:0x0000001A     "
          " ",
          "           CK Flags:0x00  =0                   CK Flags:0x00  =0                   CK Flags:0x00  =0       "
          " ",
          "   Delta A/D / Gain:1                                                         Calc Type:0x1A  =26       ",
          " CZ Offset @ 0 Gain:0                                                        RPN String:A               ",
          "          Zero Gain:0x0100=256                                                                      ",
          "          Curr Gain:0x0100=256                                                                      ",
          "             Null C:0x0000=0                                                                        ",
          "                                                                                                ",
          "                                                                                                ",
          "                                                                                                ",
          "     Analog Outputs:ANAOUT 1        ANAOUT 2                                        ",
          "          Volts @ 0:0                         Volts @ 0:0                                               ",
          "         Volts @ FS:10                       Volts @ FS:10                                              ",
          "        Driving CHN:1                       Driving CHN:2                                               ",
          "            mA Mode:0                           mA Mode:0                                               ",
      }));
  // No "@A", "@" or memory reads on the Plus edition; SOPT's short record
  // does not end the program.
  EXPECT_EQ(received(), (std::vector<std::string>{"BTY1", "BCF1", "BCK1", "B@B1", "BA1", "BTY2", "BCF2", "BCK2", "B@B2",
                                                  "BA2", "BTY3", "BCF3", "BCK3", "B@B3", "BCF3", "B@B3"}));
}

// With no module fitted, ten of the eleven channel rows could be empty, yet they must still be
// written, or the analog rows would move up.
TEST_F(TechInfo, EmptySlotsKeepTheAnalogRowsInPlace) {
  use_unit(sim::Edition::standard, {"NONE", "NONE", "NONE"});
  // An empty slot whose record is not hex shows it as it came.
  ASSERT_TRUE(line.unit('B').set_param("@B2", "NOT HEX"));
  std::vector<std::string> lines = {
      "                TYPE:NONE                           TYPE:NONE                           TYPE:NONE            ",
      "                                      Module Record:NOT HEX                                         ",
      "                                                                                                ",
      "                                                                                                ",
      "                                                                                                ",
      "                                                                                                ",
      "                                                                                                ",
      "                                                                                                ",
      "                                                                                                ",
      "                                                                                                ",
      "                                                                                                ",
  };
  lines.insert(lines.end(), kAnalogRows.begin(), kAnalogRows.end());
  EXPECT_EQ(report(), joined(lines));
}

}  // namespace
}  // namespace zlink
