// One unit's answers, called directly (no line, no timing).
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "sim/unit.h"
#include "sim/wire_text.h"

namespace {

using namespace std::chrono_literals;
using sim::Unit;

std::string ask(Unit& u, const std::string& command) { return u.command(command).text; }

TEST(SimUnit, RefusesUnknownKeysAndMalformedValues) {
  struct Case {
    const char* command;
    const char* reply;
  };
  const Case cases[] = {
      {"QQ", "!E"},       {"H", "!E"},          {"HL", "!E"},          {"HL4", "!E"},        {"HL0", "!E"},
      {"IA1L", "!E"},     {"IA1", "!E"},        {"OE1K", "!E"},        {"SPa", "!E"},        {"MM0800", "!E"},
      {"HL1abc", "!V"},   {"HL1inf", "!V"},     {"HL10x10", "!V"},     {"HL11e", "!V"},      {"HH1-1", "!V"},
      {"LC1123", "!V"},   {"LC1G0", "!V"},      {"CT00", "!V"},        {"CT65", "!V"},       {"CF1000500", "!V"},
      {"UN1abcdef", "!V"}, {"@A10000", "!V"},   {"@B1" "00", "!V"},    {"@1ABC", "!V"},      {"KYO", "!V"},
      {"ASD", "!V"},      {"CL1D", "!V"},       {"mm08", "!V"},        {"XP2", "!V"},        {"ZZQC0", "!V"},
      {"FL1ABC", "!V"},   {"IO12", "!V"},       {"VRX", "!V"},         {"EC1", "!E"},        {"TY4", "!E"},
  };
  Unit u('A');
  auto before = u.params();
  for (const Case& c : cases) EXPECT_EQ(ask(u, c.command), c.reply) << c.command;
  EXPECT_EQ(u.params(), before);  // nothing refused was stored
}

TEST(SimUnit, AcceptsTheValueFormsOfEachKey) {
  Unit u('A');
  for (const std::string& set : std::vector<std::string>{"HL1-1.5e3", "HH2 2.5 ", "CC3F+7", "LC1ab", "CT64", "CT01", "SS4400", "@1ABCD", "UN2abcde",
                          "CF21A0B0000", "@A1" + std::string(20, '1'), "@B2" + std::string(24, '2')})
    EXPECT_EQ(ask(u, set), "OK") << set;
  EXPECT_EQ(u.param("HL1"), "-1.5e3");
  EXPECT_EQ(u.param("HH2"), "2.5");
  EXPECT_EQ(u.param("LC1"), "AB");  // hex is kept in upper case
  EXPECT_EQ(u.param("@1"), "ABCD");
}

// A configuration upload sends every reply back after its key: each value a
// unit answers must be one it takes, and the copy must equal the original.
TEST(SimUnit, EveryParameterReplyIsTakenBackBySetCommand) {
  const std::pair<sim::Edition, Unit::Modules> kinds[] = {
      {sim::Edition::standard, {"PEXO", "NONE", "CALC"}},
      {sim::Edition::standard, {"SOPT", "FOMY", "WEPI"}},
      {sim::Edition::plus, {"RONK", "RUXE", "SOPT"}},
  };
  for (const auto& [edition, modules] : kinds) {
    Unit from('A', edition, modules), to('B', edition, modules);
    ASSERT_EQ(ask(from, "HL2-12.5"), "OK");
    ASSERT_EQ(ask(from, "UN1 "), "OK");
    ASSERT_EQ(ask(from, "IA3K8001"), "OK");
    for (const auto& [key, value] : from.params()) {
      std::string reply = ask(from, key);
      EXPECT_EQ(reply, value) << key;
      EXPECT_EQ(ask(to, key + reply), "OK") << key << reply;
    }
    EXPECT_EQ(to.params(), from.params()) << modules[0];
  }
}

// Every query of the configuration download (system keys, the 32 pattern
// words, the 36 keys of each channel) and of the technical report, answered
// in the form its reader takes apart: hex of the fixed width, a number, or
// a short text.
TEST(SimUnit, ConfigurationAndReportQueriesAnswerInTheirForms) {
  const std::map<std::string, size_t> hex_digits = {
      {"SS", 4}, {"CT", 2}, {"A1", 2}, {"A2", 2}, {"SP", 4}, {"LC", 2}, {"CK", 2}, {"CF", 8}, {"FL", 2},
      {"IA", 4}, {"OE", 4}, {"@A", 20}, {"mm", 32}};
  const std::set<std::string> numbers = {"FS", "HL", "HH", "LL", "LH", "CC"};
  const std::set<std::string> amplifiers = {"PEXO", "PEXT", "ROMB", "ROMK", "RONK", "RONT", "RUXE"};
  std::vector<std::string> system = {"VR", "SS", "CT", "A1", "A2", "@1", "@2", "@A", "@B",
                                     "mm0D00", "mm0D10", "mm0D14", "mm0D24"};
  for (char letter = 'A'; letter <= '`'; ++letter) system.push_back(std::string("SP") + letter);
  std::vector<std::string> channel = {"TY", "FS", "HL", "HH", "LL", "LH", "CCA", "CCB", "CCC",
                                      "UN", "LC", "CK", "CF", "FL", "@A", "@B", "SC"};
  for (char row = 'A'; row <= 'K'; ++row) channel.push_back(std::string("IA") + row);
  for (char row = 'A'; row <= 'J'; ++row) channel.push_back(std::string("OE") + row);

  const std::pair<sim::Edition, Unit::Modules> kinds[] = {
      {sim::Edition::standard, {"PEXO", "FOMY", "CALC"}},
      {sim::Edition::standard, {"SOPT", "WEPI", "NONE"}},
      {sim::Edition::plus, {"RONK", "RUXE", "SOPT"}},
      {sim::Edition::plus, {"CALC", "PEXT", "NONE"}},
  };
  for (const auto& [edition, modules] : kinds) {
    Unit u('A', edition, modules);
    bool plus = edition == sim::Edition::plus;
    auto check = [&](const std::string& command, const std::string& module) {
      std::string reply = ask(u, command), key = command.substr(0, 2);
      SCOPED_TRACE(command + " on " + module + (plus ? " (+)" : "") + ": \"" + reply + "\"");
      if (command == "@A" || command == "@B") {  // the output calibration record, "sbb"
        EXPECT_TRUE(reply.size() == 8 && sim::is_hex(reply));
      } else if (key == "@B") {
        size_t digits = plus && amplifiers.count(module) ? 28 : 24;
        EXPECT_TRUE(reply.size() == digits && sim::is_hex(reply));
      } else if (key == "@1" || key == "@2") {
        EXPECT_TRUE(reply.size() % 2 == 0 && sim::is_hex(reply));
      } else if (hex_digits.count(key)) {
        EXPECT_TRUE(reply.size() == hex_digits.at(key) && sim::is_hex(reply));
      } else if (numbers.count(key)) {
        EXPECT_TRUE(sim::parse_decimal(reply).has_value());
      } else if (key == "SC") {
        size_t comma = reply.find(',');
        EXPECT_TRUE(comma != std::string::npos && sim::parse_decimal(reply.substr(0, comma)) &&
                    sim::parse_decimal(reply.substr(comma + 1)));
      } else if (key == "UN") {
        EXPECT_TRUE(!reply.empty() && reply.size() <= 5);
      } else if (key == "TY") {
        EXPECT_EQ(reply, module);
      } else {
        EXPECT_TRUE(reply.size() >= 14 && reply.size() <= 16 && reply.rfind("Model Z", 0) == 0);  // VR
      }
    };
    for (const std::string& command : system) check(command, "");
    for (int n = 1; n <= 3; ++n)
      for (const std::string& key : channel)
        check(key.substr(0, 2) + static_cast<char>('0' + n) + key.substr(2), modules[static_cast<size_t>(n - 1)]);
  }
  Unit p('P', sim::Edition::plus);
  p.set_plus_analog_record(true);
  EXPECT_EQ(ask(p, "A1").size(), 20u);  // "ffbb", as the report decodes it on "+"
  EXPECT_TRUE(sim::is_hex(ask(p, "A2")));
}

TEST(SimUnit, FilterIndexIsBitsSixteenToTwentyThreeOfCalFlags) {
  Unit u('A');
  EXPECT_EQ(ask(u, "FL1"), "05");
  EXPECT_EQ(ask(u, "CF112345678"), "OK");
  EXPECT_EQ(ask(u, "FL1"), "34");
  EXPECT_EQ(ask(u, "FL1FF"), "OK");
  EXPECT_EQ(ask(u, "CF1"), "12FF5678");
  EXPECT_EQ(ask(u, "FL3"), "00");  // a CALC channel's flags "1A000000"
}

TEST(SimUnit, DefaultsFollowModuleAndEdition) {
  Unit a('A', sim::Edition::standard, {"PEXO", "NONE", "CALC"});
  EXPECT_EQ(ask(a, "@B1"), "3F8000000000010001000000");
  EXPECT_EQ(ask(a, "@B2"), std::string(24, '0'));
  EXPECT_EQ(ask(a, "@B3"), "410000000000000000000000");  // the RPN string "A"
  EXPECT_EQ(ask(a, "CF3"), "1A000000");
  EXPECT_EQ(ask(a, "@A1"), "3F800000BF8000000000");
  EXPECT_EQ(ask(a, "@A"), "00008080");  // output calibration record of output 1
  Unit p('P', sim::Edition::plus, {"RONK", "SOPT", "WEPI"});
  EXPECT_EQ(ask(p, "@A1"), "0000803F000080BF0000");  // fields least significant byte first
  EXPECT_EQ(ask(p, "@B1").size(), 28u);
  EXPECT_EQ(ask(p, "@B1").substr(0, 8), "0000803F");
  EXPECT_EQ(ask(p, "@B2").size(), 24u);
  EXPECT_EQ(ask(p, "@B1" + std::string(24, '0')), "!V");  // a 28-digit record
  p.set_module_type(1, "FOMY");
  EXPECT_EQ(ask(p, "TY1"), "FOMY");
  EXPECT_EQ(ask(p, "@B1"), std::string(24, '0'));
}

TEST(SimUnit, CounterRunsAtTheEditionsRateAndWraps) {
  auto t0 = sim::Clock::now();
  Unit a('A');
  a.set_counter(0xFFFFFFF0u, t0);
  EXPECT_EQ(a.command("EC0", t0 + 1s).text.substr(0, 9), "000007C0,");  // 2000 ticks later
  Unit p('P', sim::Edition::plus);
  p.set_counter(0, t0);
  EXPECT_EQ(p.command("EC0", t0 + 2s).text.substr(0, 9), "00003D09,");  // 15625 ticks
}

TEST(SimUnit, LiveDataScaleWithFullScale) {
  Unit u('A', sim::Edition::standard, {"RONK", "WEPI", "NONE"});
  u.set_noise(0);
  EXPECT_EQ(u.command("EC0").text.substr(9), "1.2345,-0.0012,0.0000");
  EXPECT_EQ(ask(u, "DC0"), "1.2345,-0.0012,0.0000");
  EXPECT_EQ(ask(u, "FS120000"), "OK");
  EXPECT_EQ(ask(u, "DC1"), "2.4690");
  EXPECT_EQ(ask(u, "SC1"), "0.3125,0.3125");  // the pair of the last zero step
  EXPECT_EQ(ask(u, "CL1A"), "OK");
  EXPECT_EQ(ask(u, "SC1"), "0.625,0.625");
  u.set_level(2, 0.5);
  EXPECT_EQ(ask(u, "DH0"), "2.4690,5000.0000,0.0000");
  EXPECT_EQ(ask(u, "DT0"), "0.0000,0.0000,0.0000");
  EXPECT_EQ(ask(u, "XP0"), "0004,3E80");  // raw counts of 32000 at full scale
  EXPECT_EQ(ask(u, "XC1"), "0004");
  u.set_noise(0.001);
  EXPECT_EQ(ask(u, "DX0"), "22.4690,5010.0000,0.0000");
  EXPECT_EQ(ask(u, "DN0"), "-17.5310,4990.0000,0.0000");
  // Extreme full scales still give numbers; a hand-set text counts as 10000.
  EXPECT_EQ(ask(u, "FS21e300"), "OK");
  EXPECT_TRUE(sim::parse_decimal(ask(u, "DC2")).has_value());
  ASSERT_TRUE(u.set_param("FS2", "junk"));
  u.set_noise(0);
  EXPECT_EQ(ask(u, "DC2"), "5000.0000");
}

TEST(SimUnit, AnOverloadWordStandsInPlaceOfTheReadingUntilCleared) {
  Unit u('A', sim::Edition::standard, {"RONK", "WEPI", "NONE"});
  u.set_noise(0);
  u.set_reading_text(2, "OVLD");
  EXPECT_EQ(u.command("EC0").text.substr(9), "1.2345,OVLD,0.0000");
  EXPECT_EQ(ask(u, "DC0"), "1.2345,OVLD,0.0000");
  EXPECT_EQ(ask(u, "DC2"), "OVLD");
  u.set_reading_text(2, "");
  EXPECT_EQ(ask(u, "DC2"), "-0.0012");
}

TEST(SimUnit, StatusLogicBitsTestModeKeysAndDisplay) {
  Unit u('A');
  u.set_status(1, 0x0C);
  u.set_status(3, 0x80);
  EXPECT_EQ(ask(u, "ST0"), "0C,00,80");
  u.set_inputs(0x4000);
  EXPECT_EQ(ask(u, "IO"), "4000");
  EXPECT_EQ(ask(u, "IOF123"), "OK");  // the override mask: outputs and matrix only
  EXPECT_EQ(u.io_override(), 0x0123);
  EXPECT_EQ(ask(u, "IO"), "4123");
  u.set_own_outputs(0xF081);  // its own bits join the forced ones; inputs stay
  EXPECT_EQ(ask(u, "IO"), "41A3");
  u.set_own_outputs(0);
  EXPECT_EQ(ask(u, "T?"), "0");
  EXPECT_EQ(ask(u, "T1"), "OK");
  EXPECT_EQ(ask(u, "T?"), "1");
  EXPECT_EQ(ask(u, "ST0"), "0C,00,80");  // firmware 7.5 answers "T?" instead
  EXPECT_EQ(ask(u, "T0"), "OK");
  EXPECT_FALSE(u.test_mode());
  u.set_identity("Model Z30A v7.3");
  ask(u, "T1");
  EXPECT_EQ(ask(u, "ST0"), "0F,0F,8F");  // older firmware shows it in the status
  EXPECT_EQ(ask(u, "KYD"), "OK");
  EXPECT_EQ(ask(u, "KYN"), "OK");
  EXPECT_EQ(u.keys_pressed(), (std::vector<char>{'D', 'N'}));
  EXPECT_EQ(ask(u, "ASB"), "OK");
  EXPECT_EQ(u.cal_signal(), 'B');
  EXPECT_EQ(ask(u, "L1"), "CH1      1.2345 lbs\x01");
  EXPECT_EQ(ask(u, "L2").size(), 20u);
}

TEST(SimUnit, TareHoldAndResetKeysActOnTheReadings) {
  Unit u('A', sim::Edition::standard, {"RONK", "WEPI", "NONE"});
  u.set_noise(0);
  ask(u, "CK201");  // channel 2's Tare key does not tare
  EXPECT_EQ(ask(u, "KYD"), "OK");
  EXPECT_EQ(ask(u, "DC0"), "0.0000,-0.0012,0.0000");
  EXPECT_EQ(ask(u, "DT0"), "1.2345,0.0000,0.0000");
  u.set_level(1, 0.001);
  EXPECT_EQ(ask(u, "KYE"), "OK");
  u.set_level(1, 0.002);
  EXPECT_EQ(ask(u, "DH0"), "8.7655,-0.0012,0.0000");  // held at 10 - 1.2345
  EXPECT_EQ(ask(u, "KYF"), "OK");
  EXPECT_EQ(ask(u, "DC0"), "20.0000,-0.0012,0.0000");  // tare cleared, hold released
  EXPECT_EQ(ask(u, "DH0"), "20.0000,-0.0012,0.0000");
}

TEST(SimUnit, CalibrationAndOutputAdjustmentTakeTheirTime) {
  Unit u('A');
  u.set_cal_delay_ms(250);
  sim::Reply r = u.command("CL2B");
  EXPECT_EQ(r.text, "OK");
  EXPECT_EQ(r.busy_ms, 250);
  EXPECT_EQ(u.command("RS").busy_ms, 1000);
  EXPECT_EQ(u.command("RSA").busy_ms, 500);
  EXPECT_EQ(u.command("RSB").text, "!E");
}

// The pair changes only at a zero step: from the full scale, and on a RUXE
// channel from its input range; a pair set by hand holds until then.
TEST(SimUnit, ScalePairIsWorkedOutAtEachZeroStep) {
  Unit u('A', sim::Edition::standard, {"RUXE", "RONK", "NONE"});
  EXPECT_EQ(ask(u, "SC1"), "0.3125,0.3125");  // 10000 over 32000 counts
  struct Case {
    const char* cf;
    const char* pair;
  } ranges[] = {{"01050000", "0.625,0.625"}, {"02050000", "0.390625,0.390625"}, {"0B050000", "0.5,0.5"},
                {"04000000", "0.3125,0.3125"}};
  for (const Case& c : ranges) {
    const std::string before = ask(u, "SC1");
    EXPECT_EQ(ask(u, std::string("CF1") + c.cf), "OK");
    EXPECT_EQ(ask(u, "CL1B"), "OK");
    EXPECT_EQ(ask(u, "SC1"), before) << c.cf;
    EXPECT_EQ(ask(u, "CL1A"), "OK");
    EXPECT_EQ(ask(u, "SC1"), c.pair) << c.cf;
  }
  EXPECT_EQ(ask(u, "CF201000000"), "OK");  // the range field means nothing on RONK
  EXPECT_EQ(ask(u, "CL2A"), "OK");
  EXPECT_EQ(ask(u, "SC2"), "0.3125,0.3125");
  u.set_scale_pair(2, 0.5, 0.25);
  EXPECT_EQ(ask(u, "SC2"), "0.5,0.25");
  EXPECT_EQ(ask(u, "CL2A"), "OK");
  EXPECT_EQ(ask(u, "SC2"), "0.3125,0.3125");
  EXPECT_THROW(u.set_scale_pair(4, 1, 1), std::out_of_range);
}

TEST(SimUnit, AnalogOutputSourcesAndThePlusRecord) {
  Unit p('P', sim::Edition::plus);
  EXPECT_EQ(ask(p, "A102"), "OK");
  EXPECT_EQ(ask(p, "A1"), "02");
  p.set_plus_analog_record(true);
  EXPECT_EQ(ask(p, "A1"), sim::float_hex(0.0f, true) + sim::float_hex(10.0f, true) + "0200");
  EXPECT_EQ(ask(p, "A201"), "OK");  // set with the 2-digit index still
  EXPECT_EQ(p.param("A2"), "01");
  EXPECT_EQ(ask(p, "A1" + ask(p, "A2")), "OK");  // or with the whole record
  EXPECT_EQ(p.param("A1"), "01");
}

TEST(SimUnit, MemoryReadsSixteenBytesWithSpanTablesInPlace) {
  Unit a('A');
  std::string t = ask(a, "mm0D00");
  ASSERT_EQ(t.size(), 32u);
  EXPECT_EQ(t, "00000000" "0000" "41200000" "7D00" "C1200000");
  EXPECT_EQ(ask(a, "mm0D10").substr(0, 6), "830000");  // the table's last 3 bytes
  EXPECT_EQ(ask(a, "mm0D14").substr(0, 20), "00000000000041200000");
  Unit p('P', sim::Edition::plus);
  EXPECT_EQ(ask(p, "mm0D00").substr(0, 20), "00000000000000002041");
  a.poke(0xFFFF, 0x41);
  a.poke(0x0000, 0x42);
  EXPECT_EQ(ask(a, "mmFFFF").substr(0, 4), "4142");  // the address wraps
  EXPECT_EQ(ask(a, "mm0800").size(), 32u);
}

TEST(SimUnit, StreamRecordsUntilStoppedOrReplaced) {
  auto t0 = sim::Clock::now();
  Unit u('A');
  u.set_noise(0);
  u.set_counter(0x100, t0);
  EXPECT_EQ(u.command("ZZYC0", t0).text, "OK");
  EXPECT_FALSE(u.stream_record(t0).has_value());  // the first one is 10 ms away
  auto r = u.stream_record(t0 + 10ms);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "00000114,0004,0000");
  EXPECT_EQ(u.command("ZZXC2", t0).text, "OK");
  EXPECT_EQ(u.stream_record(t0 + 20ms).value_or(""), "0000");
  // Other commands are answered while the output runs on: the data
  // recorder sets its pattern and enters test mode after starting it.
  EXPECT_EQ(u.command("SPA4000", t0).text, "OK");
  EXPECT_EQ(u.command("T1", t0).text, "OK");
  EXPECT_EQ(u.stream_record(t0 + 30ms).value_or(""), "0000");
  EXPECT_EQ(u.command("ZZ", t0).text, "OK");
  EXPECT_FALSE(u.streaming());
  EXPECT_FALSE(u.stream_record(t0 + 1s).has_value());
}

TEST(SimUnit, ReplyEndFollowsSystemOptions) {
  Unit u('A');
  EXPECT_EQ(u.line_end(), "\r");
  ask(u, "SS4000");
  EXPECT_EQ(u.line_end(), "\n");
}

}  // namespace
