// What the companion tools' tests need of the simulator: the bytes as they
// came, the record of a channel that "CF" made calculated, and the edition
// that follows the identity.
#include <gtest/gtest.h>

#include "sim/instrument.h"
#include "sim/unit.h"
#include "tests/sim/host_line.h"

namespace {

using sim_test::HostLine;

TEST(ByteLog, KeepsEveryLineEndAsItCame) {
  sim::Instrument line;
  line.add_unit('A');
  HostLine host(line.start());
  EXPECT_EQ(host.ask("AHL1\r\n"), "9000");
  EXPECT_EQ(host.ask("ALL1\r"), "-9000");
  EXPECT_EQ(host.ask("AFS1\n"), "10000");
  EXPECT_EQ(line.received_bytes(), "AHL1\r\nALL1\rAFS1\n");
  line.clear_received_bytes();
  EXPECT_EQ(host.ask("AVR\n"), "Model Z32A v7.5");
  EXPECT_EQ(line.received_bytes(), "AVR\n");
}

// The stepping tool makes an amplifier channel of a "+" unit calculated and
// then writes its 24-digit RPN record.
TEST(CalculatedByFlags, TakesTheCalculatedRecordOnBothEditions) {
  for (sim::Edition edition : {sim::Edition::standard, sim::Edition::plus}) {
    sim::Unit u('A', edition, {"RONK", "RONK", "RONK"});
    const std::string rpn = "@B3410000000000000000000000";
    if (edition == sim::Edition::plus) {
      EXPECT_EQ(u.command(rpn).text, "!V") << "an amplifier's record is 28 digits";
    }
    EXPECT_EQ(u.command("CF31A000000").text, "OK");
    EXPECT_EQ(u.command(rpn).text, "OK");
    EXPECT_EQ(u.param("@B3"), "410000000000000000000000");
    EXPECT_EQ(u.command("TY3").text, "RONK");
  }
}

TEST(IdentityEdition, FollowsThePlusAtPositionTen) {
  sim::Unit u('A');
  const std::string standard_record = u.param("@A1");
  EXPECT_FALSE(u.is_plus());
  u.set_identity("Model Z32+ v1.05");
  EXPECT_TRUE(u.is_plus());
  EXPECT_NE(u.param("@A1"), standard_record) << "records now least significant byte first";
  EXPECT_EQ(u.param("@B1").size(), 28u);
  u.set_identity("Model Z321 v7.5");
  EXPECT_FALSE(u.is_plus());
  EXPECT_EQ(u.param("@A1"), standard_record);
  // The tick counter runs at the edition's rate.
  sim::Unit p('P');
  p.set_identity("Model Z32+ v1.05");
  const auto t0 = sim::Clock::now();
  p.set_counter(0, t0);
  EXPECT_EQ(p.command("EC0", t0 + std::chrono::seconds(2)).text.substr(0, 8), "00003D09");  // 15625
}

}  // namespace
