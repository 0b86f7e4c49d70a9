/*
 * Turns the lines of a unit's configuration into a ConfigSheet through ConfigDecoder and checks
 * the captions, the visible cells and the counts of passed-over lines. The Lister tests set
 * parameters on an emulated unit and decode its download, while the ConfigDecoding tests feed
 * hand-written lines. The identity line comes first in these inputs because its firmware version
 * and module codes decide how the later words are read. A decoder keeps some state between files,
 * so most cases use a fresh one and the carry-over test reuses one on purpose.
 */
#include "cfglist/config_sheet.h"

#include <gtest/gtest.h>

#include "cfglist/cal_cells.h"
#include "library/program_info.h"
#include "tests/cfglist/sheet_fixture.h"

namespace cfglist {
namespace {

using cfglist_test::id_line;
using Lines = std::vector<std::string>;

// Version 7.5 lies above the version gates probed here, so this identity gives the newest layout
// with eight patterns.
const std::string kStandard = "Model Z32A v7.5";

// The shown calibration cells of a channel as "title=value" texts.
std::vector<std::string> cal_column(const ConfigSheet& s, int ch) {
  // Hidden cells are left out even when they hold a value. Titles end in a blank, which is why the
  // expected texts read "Full Scale =10000". Channels count from 1 and cells from 0.
  std::vector<std::string> out;
  for (int k = 0; k < kCalCellsPerChannel; ++k)
    if (s.cal_t(ch, k).visible) out.push_back(s.cal_t(ch, k).caption + "=" + s.cal_v(ch, k).caption);
  return out;
}

// Adds the visible flags as 0 or 1; a shown cell with an empty caption still counts.
int shown_channel_cells(const ConfigSheet& s, int ch) {
  int n = 0;
  for (int r = 0; r < kChannelRows; ++r) n += s.chn(r, ch).visible;
  return n;
}

// A new decoder for each call, so nothing from an earlier file can show. The sheet is returned by
// value and outlives the decoder.
ConfigSheet decoded(const Lines& lines) {
  ConfigDecoder d;
  d.decode(lines);
  return d.sheet();
}

// ---------------------------------------------------------------- downloads

class Lister : public cfglist_test::Download {};

// Parameters are set before download() is called, since the decoder sees just the text that call
// returns. Channels 1 to 3 hold RONK, WEPI and CALC, so one file covers an amplifier, a counter
// and a calculated channel.
TEST_F(Lister, StandardDownloadFillsEveryPart) {
  unit().set_param("HL1", "150.5");
  unit().set_param("LC1", "7B");  // absolute, latch high, no flash, limit type 7
  unit().set_param("CK1", "25");  // tare disabled, raw max/min, resolution 2
  unit().set_param("SS", "2C4B");
  unit().set_param("A2", "02");
  unit().set_param("UN2", "kN");
  ConfigDecoder d;
  PassedOver passed = d.decode(download());
  const ConfigSheet& s = d.sheet();
  EXPECT_EQ(passed.count, 0);
  EXPECT_EQ(s.version, "Cfglist Version " + library::version_text() + "\r\n" + kStandard);
  EXPECT_EQ(d.pattern_count(), 8);
  EXPECT_TRUE(d.no_logic_io());
  EXPECT_TRUE(s.default_io_visible);

  EXPECT_EQ(s.sys_value[sys_row::unit_id].caption, "A");
  EXPECT_EQ(s.sys_value[sys_row::baud].caption, "38400");
  EXPECT_EQ(s.sys_value[sys_row::parity].caption, "n,8");
  EXPECT_EQ(s.sys_value[sys_row::contrast].caption, "50");  // 0x32
  // 0x2C4B: test mode, view 1, channel 2, data 2, limits by logic, backlight, state machine.
  EXPECT_EQ(s.sys_value[sys_row::power_up].caption, "In Test Mode");
  EXPECT_EQ(s.sys_value[sys_row::power_up_view].caption, "Limit Status");
  EXPECT_EQ(s.sys_value[sys_row::power_up_chan].caption, "Channel 2");
  EXPECT_EQ(s.sys_value[sys_row::power_up_type].caption, "Min Data");
  EXPECT_EQ(s.sys_value[sys_row::check_limits].caption, "Always in Test");
  EXPECT_EQ(s.sys_value[sys_row::backlight].caption, "On");
  EXPECT_EQ(s.sys_value[sys_row::state_machine].caption, "On");
  EXPECT_EQ(s.sys_title[sys_row::state_machine].caption, "State Machine ");
  EXPECT_TRUE(s.sys_title[sys_row::line_end].visible);
  // 2C4B has bit 0x2000 set for the state machine and bit 0x4000 clear for this row. The word 6000
  // in the version test sets both and reads "On" twice.
  EXPECT_EQ(s.sys_value[sys_row::line_end].caption, "Off");
  EXPECT_EQ(s.sys_value[sys_row::ana1].caption, "Channel 1");
  // The analog output word counts channels from 0, so "02" is channel 3.
  EXPECT_EQ(s.sys_value[sys_row::ana2].caption, "Channel 3");

  EXPECT_EQ(s.chn(chn_row::hi_limit, 1).caption, "150.5");
  EXPECT_EQ(s.chn(chn_row::limit_mode, 1).caption, "Absolute");
  EXPECT_EQ(s.chn(chn_row::hi_latch, 1).caption, "On");
  EXPECT_EQ(s.chn(chn_row::lo_latch, 1).caption, "Off");
  EXPECT_EQ(s.chn(chn_row::limit_alarm, 1).caption, "None");
  EXPECT_EQ(s.chn(chn_row::limit_type, 1).caption, "");  // field 7 is beyond the table
  EXPECT_EQ(s.chn(chn_row::tare_key, 1).caption, "Doesn't Tare");
  EXPECT_EQ(s.chn(chn_row::max_min_type, 1).caption, "Raw");
  EXPECT_EQ(s.chn(chn_row::resolution, 1).caption, "5");  // 10000 at index 2
  EXPECT_EQ(s.chn(chn_row::filter, 1).caption, "5Hz");
  EXPECT_EQ(s.chn(chn_row::units, 2).caption, "kN");
  EXPECT_FALSE(s.chn(chn_row::filter, 3).visible);
  EXPECT_FALSE(s.chn(chn_row::max_min_type, 3).visible);  // CALC
  EXPECT_TRUE(s.chn(chn_row::counter_reset_key, 2).visible);
  EXPECT_FALSE(s.chn(chn_row::counter_reset_key, 1).visible);
  EXPECT_TRUE(s.chn_title[chn_row::counter_reset_key].visible);  // WEPI in channel 2

  EXPECT_EQ(s.cal_header[0], "Channel 1 - RONK");
  EXPECT_EQ(s.cal_header[1], "Channel 2 - WEPI");
  EXPECT_EQ(s.cal_header[2], "Channel 3 - CALC");
  EXPECT_EQ(cal_column(s, 1),
            (std::vector<std::string>{"Type of CAL =Shunt Pos/Neg", "Full Scale =10000", "Zero Value =0",
                                      "+CAL or +Load Value =1", "-CAL or -Load Value =0"}));
  EXPECT_EQ(cal_column(s, 3),
            (std::vector<std::string>{"Full Scale =10000", "Calculation =User Defined", "Constant A =1",
                                      "Constant B =0", "Constant C =0", "RPN String =A"}));
  // The divider is as long as the list of shown cells: five for channel 1 and eight for the
  // counter in channel 2.
  EXPECT_EQ(s.cal_divider[0].rows, 5);
  EXPECT_EQ(s.cal_divider[1].rows, 8);
  EXPECT_TRUE(s.cal_divider[2].visible && s.cal_divider[2].beside_column);
}

TEST_F(Lister, EmptySlotTwoIsNotListedButSlotThreeIs) {
  set_unit(kStandard, {"PEXO", "NONE", "CALC"});
  unit().set_param("IA2A", "1000");  // an active word of the empty slot counts for nothing
  unit().set_param("HL3", "42");
  ConfigDecoder d;
  EXPECT_EQ(d.decode(download()).count, 0);
  const ConfigSheet& s = d.sheet();
  EXPECT_EQ(shown_channel_cells(s, 2), 0);
  // The cells of the empty slot are blank as well as hidden, so no value for channel 2 in the
  // download reaches them.
  for (int r = 0; r < kChannelRows; ++r) EXPECT_EQ(s.chn(r, 2).caption, "") << r;
  EXPECT_EQ(s.cal_header[1], "Channel 2 - NONE");
  EXPECT_TRUE(cal_column(s, 2).empty());
  EXPECT_FALSE(s.cal_divider[1].visible);
  EXPECT_EQ(s.chn(chn_row::hi_limit, 3).caption, "42");
  EXPECT_TRUE(d.no_logic_io());
}

// A "+" unit of firmware 1.05 is 8.05 to the suite: the download holds 32
// pattern words and the newer calibration layout applies.
TEST_F(Lister, PlusEditionCountsSevenMore) {
  set_unit("Model Z32+ v1.05", {"RONT", "SOPT", "RUXE"});
  unit().set_param("CF1", "05000000");
  unit().set_param("CF2", "0B000000");  // excitation 1, load, positive only
  unit().set_param("CF3", "02000000");
  // Four words make a pattern, so "SPH" is the last word of pattern 2. This one nonzero word is
  // enough to end the "no logic I/O" state.
  unit().set_param("SPH", "0003");
  unit().set_plus_analog_record(true);
  unit().set_param("A1", "01");
  ConfigDecoder d;
  EXPECT_EQ(d.decode(download()).count, 0);
  const ConfigSheet& s = d.sheet();
  EXPECT_EQ(d.pattern_count(), 8);
  EXPECT_FALSE(d.no_logic_io());
  EXPECT_FALSE(s.default_io_visible);
  // The raised number serves the version checks alone; the sheet shows the identity as the unit
  // sent it.
  EXPECT_EQ(s.version.substr(s.version.find('\n') + 1), "Model Z32+ v1.05");
  EXPECT_EQ(s.cal_v(1, 0).caption, "mV/V Positive");
  // The positive-only type hides the minus row, which leaves four.
  EXPECT_EQ(s.cal_divider[0].rows, 4);
  // Unlike the RONT column above, a positive-only SOPT still shows its "-CAL Point".
  EXPECT_EQ(cal_column(s, 2),
            (std::vector<std::string>{"EXC Freq. =3kHz", "Type of Cal =Load Positive", "Full Scale =10000",
                                      "Zero Point =0", "+CAL Point =1", "-CAL Point =0"}));
  EXPECT_EQ(cal_column(s, 3), (std::vector<std::string>{"Input Range =4-20mA", "Full Scale =10000"}));
  // The 20-digit analog output record of a "+" unit names its channel too.
  EXPECT_EQ(s.sys_value[sys_row::ana1].caption, "Channel 2");
  EXPECT_EQ(s.sys_value[sys_row::line_end].caption, "Off");
}

TEST_F(Lister, CounterAndFrequencyColumns) {
  // 3.9 is the lowest version with the newer frequency layout, so channel 2 shows a transducer
  // frequency and value taken from "CC2A" and "CC2B".
  set_unit("Model Z32A v3.9", {"WEPI", "FOMY", "WEPI"});
  unit().set_param("CF1", "03D70000");  // count mode 3, falling, arm 3, reset signal 1, mode 3
  unit().set_param("CF3", "0A0A0000");  // count mode 2, + direction A leads B, reset mode 10
  unit().set_param("CF2", "07000300");
  unit().set_param("CC2A", "1000");
  unit().set_param("CC2B", "250");
  ConfigDecoder d;
  d.decode(download());
  const ConfigSheet& s = d.sheet();
  // The arm field is beyond its table. The cell stays shown with an empty value, so the list has
  // "ResetArm Sig =" rather than one line less.
  EXPECT_EQ(cal_column(s, 1),
            (std::vector<std::string>{"Full Scale =10000", "Xdcr Pulses =1", "Xdcr Value =0",
                                      "Count Mode =Event (Signal A)", "Count Edge =Falling Edge",
                                      "ResetArm Sig =", "Reset Signal =TTL Low reset", "Reset Mode =A AND /B"}));
  EXPECT_EQ(s.cal_v(3, 4).caption, "A leads B");
  // The count mode picks this cell's title: event counting in channel 1 calls it "Count Edge",
  // while mode 2 here makes it a direction.
  EXPECT_EQ(s.cal_t(3, 4).caption, "+ Direction ");
  EXPECT_EQ(s.cal_v(3, 7).caption, "");  // reset mode 10 is beyond the table
  EXPECT_EQ(cal_column(s, 2),
            (std::vector<std::string>{"Full Scale =10000", "Xdcr Freq. =1000", "Xdcr Value =250", "Input Type =20mVp-p",
                                      "Polarity =Inverted", "Input Filter =Filtered Input",
                                      "Lowest Frequency =0.01% of Full Scale"}));
  EXPECT_EQ(s.chn(chn_row::filter, 2).caption, "0.1Hz");  // "FL2" follows "CF2"
  EXPECT_TRUE(s.chn_title[chn_row::counter_reset_key].visible);
}

// ------------------------------------------------------ hand-written files

TEST(ConfigDecoding, VersionGatesCompareNumbers) {
  // Versions compare as numbers, not as text: 10.1 passes gates that 5.0 and 6.1 pass, and 4.00
  // equals 4.0. Eight patterns start above 4.0, the state machine texts are there at 5.0 but not
  // at 4.5, and the line-end row is there at 6.1 but not at 5.0. A version that cannot be read
  // counts as 0 and gets the oldest layout.
  struct Case {
    std::string identity;
    int patterns;
    bool state_machine_title;
    bool line_end_row;
  } cases[] = {
      {"Model Z32A v4.0", 3, false, false}, {"Model Z32A v4.00", 3, false, false},
      {"Model Z32A v4.1", 8, false, false}, {"Model Z32A v10.1", 8, true, true},
      {"Model Z32A v4.5", 8, false, false}, {"Model Z32A v5.0", 8, true, false},
      {"Model Z32A v6.1", 8, true, true},   {"Model Z32+ v1.05", 8, true, true},
      {"Model Z32A vX.Y", 3, false, false},  // refused: version 0
  };
  for (const Case& c : cases) {
    ConfigDecoder d;
    d.decode({id_line(c.identity, "RONK,RONK,RONK"), "SS\t6000"});
    const ConfigSheet& s = d.sheet();
    EXPECT_EQ(d.pattern_count(), c.patterns) << c.identity;
    // The row turns visible together with the eight patterns, before its texts exist: at 4.1 and
    // 4.5 it is shown with an empty title and value.
    EXPECT_EQ(s.sys_title[sys_row::state_machine].visible, c.patterns == 8) << c.identity;
    EXPECT_EQ(s.sys_title[sys_row::state_machine].caption, c.state_machine_title ? "State Machine " : "") << c.identity;
    EXPECT_EQ(s.sys_value[sys_row::state_machine].caption, c.state_machine_title ? "On" : "") << c.identity;
    EXPECT_EQ(s.sys_title[sys_row::line_end].visible, c.line_end_row) << c.identity;
    EXPECT_EQ(s.sys_value[sys_row::line_end].caption, c.line_end_row ? "On" : "") << c.identity;
  }
}

TEST(ConfigDecoding, AmplifierFlagsFollowTheFirmwareLayout) {
  // The same word 05000000 on a RONT reads "mV/V Positive" from 6.00 on and "Load Pos/Neg" at 5.9,
  // so the version has to be known before the flags are read. Positive types take four rows and
  // the others five; a type without a text keeps all five.
  struct Case {
    std::string identity, module, cf, type;
    int rows;
  } cases[] = {
      {"Model Z32A v6.00", "RONT", "05000000", "mV/V Positive", 4},
      {"Model Z32A v5.9", "RONT", "05000000", "Load Pos/Neg", 5},
      {"Model Z32+ v1.05", "RONT", "05000000", "mV/V Positive", 4},
      {"Model Z32A v7.5", "PEXO", "03000000", "Load Positive", 4},
      {"Model Z32A v7.5", "ROMB", "01000000", "Remote Positive", 4},
      {"Model Z32A v7.5", "PEXT", "04000000", "", 5},  // mV/V is no AC strain gage type
  };
  for (const Case& c : cases) {
    ConfigSheet s = decoded({id_line(c.identity, c.module + ",NONE,NONE"), "CF1\t" + c.cf, "CC1C\t-5"});
    EXPECT_EQ(s.cal_v(1, 0).caption, c.type) << c.identity << " " << c.module;
    EXPECT_EQ(s.cal_divider[0].rows, c.rows) << c.identity << " " << c.module;
  }
  // A positive-only amplifier fills its minus value, which stays hidden.
  ConfigSheet s = decoded({id_line(kStandard, "PEXO,NONE,NONE"), "CF1\t03000000", "CC1C\t-5"});
  EXPECT_EQ(s.cal_v(1, 4).caption, "-5");
  EXPECT_FALSE(s.cal_v(1, 4).visible);
  // The older layout's excitation field.
  s = decoded({id_line("Model Z32A v5.9", "SOPT,NONE,NONE"), "CF1\t0C000000"});
  EXPECT_EQ(s.cal_v(1, 0).caption, "10kHz");
}

TEST(ConfigDecoding, FrequencyLayoutFromThreeNine) {
  // One body is decoded under two versions. At 3.8 "CC1A" is the full scale frequency and the 7 of
  // "CC1B" appears nowhere among the six shown cells; at 3.9 "CC1A" becomes the transducer
  // frequency, and "CC1B" gets a seventh cell.
  const Lines body = {"FS1\t5000", "CF1\t00000100", "CC1A\t2000", "CC1B\t7"};
  Lines old = {id_line("Model Z32A v3.8", "FOMY,NONE,NONE")};
  old.insert(old.end(), body.begin(), body.end());
  ConfigSheet s = decoded(old);
  EXPECT_EQ(cal_column(s, 1),
            (std::vector<std::string>{"Full Scale =5000", "FS Frequency =2000", "Input Type =TTL Quadrature Input",
                                      "Polarity =Not-Inverted", "Input Filter =Non-Filtered Input",
                                      "Lowest Frequency =1% of Full Scale"}));
  Lines current = {id_line("Model Z32A v3.9", "FOMY,NONE,NONE")};
  current.insert(current.end(), body.begin(), body.end());
  s = decoded(current);
  EXPECT_EQ(s.cal_divider[0].rows, 7);
  EXPECT_EQ(s.cal_t(1, 1).caption, "Xdcr Freq. ");
  EXPECT_EQ(s.cal_v(1, 2).caption, "7");
}

TEST(ConfigDecoding, ChannelRowsOfCountersCalculationsAndFilters) {
  ConfigSheet s = decoded({id_line(kStandard, "CALC,RONT,WEPI"), "CK1\t00", "CF1\t0D000000", "FL1\t03", "FL2\t0A",
                           "CF3\t00050000", "FL3\t02", "CK3\t08", "@B1\t4142432B00000000000000000000"});
  EXPECT_FALSE(s.chn(chn_row::max_min_type, 1).visible);
  EXPECT_EQ(s.chn(chn_row::filter, 1).caption, "1Hz");
  EXPECT_EQ(s.chn(chn_row::filter, 2).caption, "1000Hz");
  EXPECT_FALSE(s.chn(chn_row::filter, 3).visible);
  // The "FL3" line is in the file, but a counter has no filter, so its text is dropped and not
  // merely hidden.
  EXPECT_EQ(s.chn(chn_row::filter, 3).caption, "");
  // A counter only in channel 3: its cell shows, the row title does not.
  EXPECT_FALSE(s.chn_title[chn_row::counter_reset_key].visible);
  EXPECT_TRUE(s.chn(chn_row::counter_reset_key, 3).visible);
  EXPECT_EQ(s.chn(chn_row::counter_reset_key, 3).caption, "Reset Counter");
  // The "@B1" line holds two hex digits per character, 41 42 43 2B for "ABC+"; the zero bytes
  // after them are cut off.
  EXPECT_EQ(s.cal_v(1, 5).caption, "ABC+");  // the padded RPN string
  EXPECT_EQ(s.cal_v(1, 1).caption, "(CH1*CH2)*A");
}

// The resolution is worked out when the "CK" line is read and is not redone later. "CK1" comes
// before "FS1" and so meets a full scale of 0, which gives 1E-05. For channel 2 the order is
// right, and index 1 gives 2000 / 4000 = 0.5; index 7 gives 2000 / 100000 = 0.02.
TEST(ConfigDecoding, ResolutionUsesTheFullScaleReadBefore) {
  ConfigSheet s = decoded(
      {id_line(kStandard, "RONK,RONK,RONK"), "CK1\t10", "FS1\t2000", "FS2\t2000", "CK2\t10", "FS3\t2000", "CK3\t70"});
  EXPECT_EQ(s.chn(chn_row::resolution, 1).caption, "1E-05");  // full scale 0
  EXPECT_EQ(s.chn(chn_row::resolution, 2).caption, "0.5");
  EXPECT_EQ(s.chn(chn_row::resolution, 3).caption, "0.02");  // index 7: "None"
}

TEST(ConfigDecoding, LogicIoIsActiveOnlyForFittedWords) {
  // Zero words leave the logic inactive however many there are, while a single set bit in an
  // input, output or pattern word makes it active. "SPL" is the last word of pattern 3.
  struct Case {
    std::string codes;
    Lines lines;
    bool none_active;
  } cases[] = {
      {"RONK,WEPI,CALC", {"IA1A\t0000", "OE3J\t0000", "SPA\t0000"}, true},
      {"RONK,WEPI,NONE", {"IA3A\t1000"}, true},  // an empty slot 3 is read but counts for nothing
      {"RONK,WEPI,CALC", {"IA2K\t0001"}, false},
      {"RONK,WEPI,CALC", {"OE1B\t0040"}, false},
      {"RONK,WEPI,CALC", {"SPL\t0001"}, false},
  };
  for (const Case& c : cases) {
    Lines lines = {id_line(kStandard, c.codes)};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    ConfigDecoder d;
    d.decode(lines);
    EXPECT_EQ(d.no_logic_io(), c.none_active) << c.lines[0];
    // The default I/O note follows the same answer, so the two must not drift apart.
    EXPECT_EQ(d.sheet().default_io_visible, c.none_active) << c.lines[0];
  }
}

TEST(ConfigDecoding, PortFieldsOfTheIdentityLine) {
  // The baud is the text between the colon and the first comma, and the parity text takes the next
  // two fields without the stop bit. When either part cannot be found, both cells stay blank.
  struct Case {
    std::string port, baud, parity;
  } cases[] = {
      {"COM12:38400,n,8,1", "38400", "n,8"},
      {"COM3:9600,e,7,1", "9600", "e,7"},
      {"PORT:38400,n,8,1", "", ""},  // no "COM"
      {"COM1:38400", "", ""},        // no comma after the baud
  };
  for (const Case& c : cases) {
    ConfigSheet s = decoded({id_line(kStandard, "RONK,RONK,RONK", c.port)});
    EXPECT_EQ(s.sys_value[sys_row::baud].caption, c.baud) << c.port;
    EXPECT_EQ(s.sys_value[sys_row::parity].caption, c.parity) << c.port;
    // A bad port text must not stop the rest of the line: the unit ID and the module codes are
    // still read.
    EXPECT_EQ(s.sys_value[sys_row::unit_id].caption, "A") << c.port;
    EXPECT_EQ(s.cal_header[2], "Channel 3 - RONK") << c.port;
  }
}

// Lines that name a cell the sheet does not have fill nothing; the first of
// them is reported with its line number.
TEST(ConfigDecoding, DamagedLinesArePassedOver) {
  // The cases cover a channel that does not exist (LL9, CC0A), a row letter past the last one
  // (IA1Z, OE2K), a pattern beyond the count (SPM) and lines too short to name a cell.
  struct Case {
    std::string damaged;
  } cases[] = {{"LL9\t5"}, {"IA1Z\t1000"}, {"OE2K\t0001"}, {"SPM\t0001"}, {"# ID:"}, {"FS"}, {"SP"}, {"CC0A\t1"}};
  for (const Case& c : cases) {
    ConfigDecoder d;
    // 3 patterns: "SPM" is the first word of pattern 4.
    PassedOver p = d.decode({id_line("Model Z32A v4.0", "RONK,RONK,RONK"), "LL1\t-5", c.damaged, "LL9\t7"});
    EXPECT_EQ(p.count, 2) << c.damaged;
    EXPECT_EQ(p.first_line, 3) << c.damaged;
    EXPECT_EQ(p.first_text, c.damaged) << c.damaged;
    EXPECT_TRUE(d.no_logic_io()) << c.damaged;
    EXPECT_EQ(d.sheet().chn(chn_row::lo_limit, 1).caption, "-5") << c.damaged;
    // A bare "# ID:" must not wipe the headers that the good identity line has set.
    EXPECT_EQ(d.sheet().cal_header[0], "Channel 1 - RONK") << c.damaged;
  }
}

// What a decoding leaves for the next, and what a cancelled choice keeps.
TEST(ConfigDecoding, CarriesOverOnlyWhatTheFileDoesNotSet) {
  // One decoder serves the whole test, because what it keeps between calls is the thing checked.
  ConfigDecoder d;
  d.decode({id_line("Model Z32A v7.5", "WEPI,RONK,CALC"), "FS1\t100", "SS\t4000", "HL2\t9", "CF3\t1A000000"});
  ASSERT_EQ(d.pattern_count(), 8);
  const std::string version = d.sheet().version;

  // Clearing blanks the values but keeps the version text, headers, visibility, divider lengths
  // and pattern count, so the sheet holds its shape.
  d.clear();  // the choice was cancelled
  const ConfigSheet& s = d.sheet();
  EXPECT_EQ(s.version, version);
  EXPECT_EQ(s.chn(chn_row::hi_limit, 2).caption, "");
  EXPECT_EQ(s.sys_value[sys_row::line_end].caption, "");
  EXPECT_TRUE(s.sys_title[sys_row::line_end].visible);  // rows keep their visibility
  EXPECT_EQ(s.cal_header[0], "Channel 1 - WEPI");
  EXPECT_EQ(s.cal_v(1, 0).caption, "");
  EXPECT_TRUE(s.cal_v(1, 0).visible);
  EXPECT_EQ(s.cal_divider[0].rows, 8);
  EXPECT_TRUE(s.chn_title[chn_row::counter_reset_key].visible);
  // The default I/O note is the exception: it is switched off rather than kept.
  EXPECT_FALSE(s.default_io_visible);
  EXPECT_EQ(d.pattern_count(), 8);

  // An identity line without "Model" keeps the firmware of the last one.
  d.decode({"# ID:\"B\"  COM2:9600,n,8,1  RONT,NONE,NONE", "CF1\t05000000"});
  EXPECT_EQ(d.pattern_count(), 8);
  // This text for 05000000 needs firmware 6.00 or later, which shows that 7.5 is still in force
  // although the new line names no model.
  EXPECT_EQ(d.sheet().cal_v(1, 0).caption, "mV/V Positive");
  // The version text is rebuilt without a model line, even though the old firmware number still
  // steers the decoding.
  EXPECT_EQ(d.sheet().version, "Cfglist Version " + library::version_text());
  EXPECT_EQ(d.sheet().sys_value[sys_row::unit_id].caption, "B");
  EXPECT_FALSE(d.sheet().chn_title[chn_row::counter_reset_key].visible);
}

TEST(ConfigDecoding, TheLoadedSheetShowsTitlesOnly) {
  ConfigSheet s = ConfigSheet::loaded();
  EXPECT_EQ(s.chn_title[chn_row::counter_reset_key].caption, "RESET Key ");
  EXPECT_EQ(s.chn_title[chn_row::resolution].caption, "Display Resolution ");
  // Before any file is decoded, the titles of the line-end and unused rows are the two hidden
  // ones; a recent enough firmware shows the line-end row later.
  for (int r = 0; r < kSystemRows; ++r)
    EXPECT_EQ(s.sys_title[static_cast<size_t>(r)].visible, r != sys_row::line_end && r != sys_row::unused) << r;
  for (const Cell& c : s.cal_title) EXPECT_FALSE(c.visible);
  // Value cells start visible and empty, so decoding has to hide the ones a module lacks.
  for (const Cell& c : s.chn_value) EXPECT_TRUE(c.visible && c.caption.empty());
  EXPECT_FALSE(s.default_io_visible);
}

}  // namespace
}  // namespace cfglist
