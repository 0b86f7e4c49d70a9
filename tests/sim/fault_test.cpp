// Each fault of the simulated line, seen from the host's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <unistd.h>

#include "sim/instrument.h"
#include "tests/sim/host_line.h"

namespace {

using sim::Fault;
using sim::FaultKind;
using sim_test::HostLine;
using Clock = std::chrono::steady_clock;

// Keeps fractions of a millisecond, and the steady clock is not moved by changes to the system
// time.
double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Every test gets a fresh line with units A and B. A test that talks through the terminal adds its
// faults, starts the line and opens a HostLine, which is destroyed before the fixture's line.
struct FaultLine : ::testing::Test {
  FaultLine() {
    line.add_unit('A');
    line.add_unit('B');
  }
  sim::Instrument line;
};

TEST_F(FaultLine, SilentForACountThenAnswersAgain) {
  // The fault matches only VR sent to unit A and is used up by two commands.
  line.add_fault(Fault(FaultKind::silent).for_unit('A').for_key("VR").times(2));
  HostLine host(line.start());
  // The short time-out keeps the expected silence from costing the default two seconds.
  EXPECT_EQ(host.ask("AVR\n", 100), "");
  EXPECT_EQ(host.ask("AVR\n", 100), "");
  EXPECT_EQ(host.ask("AVR\n"), "Model Z32A v7.5");
  EXPECT_EQ(host.ask("BVR\n"), "Model Z32A v7.5");  // another unit is not affected
  // A spent fault stays in the list with its count at zero.
  EXPECT_EQ(line.faults()[0].count, 0);
}

TEST_F(FaultLine, SilentForGoodAndOnlyForItsKey) {
  // With no unit given the fault hits A and B, and with no count it is still active at the last
  // command. The key also matches when a value follows: BHL1200 is HL1 with the value 200.
  line.add_fault(Fault(FaultKind::silent).for_key("HL1"));
  HostLine host(line.start());
  EXPECT_EQ(host.ask("AHL1\n", 100), "");
  EXPECT_EQ(host.ask("BHL1200\n", 100), "");
  EXPECT_EQ(host.ask("AHL2\n"), "9000");
  EXPECT_EQ(line.unit('B').param("HL1"), "9000");  // a lost line is not carried out
  EXPECT_EQ(host.ask("AHL1\n", 100), "");
}

TEST_F(FaultLine, DelayHoldsTheReplyBack) {
  line.add_fault(Fault(FaultKind::delay).for_key("EC0").times(1).with_ms(150));
  HostLine host(line.start());
  auto t0 = Clock::now();
  std::string reply = host.ask("AEC0\n");
  // Three commas mean four fields, so the late reply is still complete.
  EXPECT_EQ(std::count(reply.begin(), reply.end(), ','), 3) << reply;
  EXPECT_GE(ms_since(t0), 150);
  t0 = Clock::now();
  host.ask("AEC0\n");
  // The single use is spent, so the second reply must come well inside the 150 ms hold.
  EXPECT_LT(ms_since(t0), 100);
}

TEST_F(FaultLine, ErrorReplyAndTheCommandIsNotCarriedOut) {
  // Without a text of its own the fault answers !E; the second one supplies its own.
  line.add_fault(Fault(FaultKind::error).for_unit('A').times(1));
  line.add_fault(Fault(FaultKind::error).for_unit('B').times(1).with_text("!BUSY"));
  HostLine host(line.start());
  EXPECT_EQ(host.ask("AFS15000\n"), "!E");
  EXPECT_EQ(host.ask("BFS15000\n"), "!BUSY");
  // AFS15000 would set FS1 to 5000. Reading back 10000 shows that the refused command changed
  // nothing.
  EXPECT_EQ(host.ask("AFS1\n"), "10000");
}

TEST_F(FaultLine, SplitReplyArrivesInPiecesWithPauses) {
  line.add_fault(Fault(FaultKind::split).times(1).with_ms(200).in_pieces(3));
  HostLine host(line.start());
  host.write("AVR\n");
  std::string first;
  // Reads in slices of 20 ms, far shorter than the 200 ms pause, so the loop ends with the first
  // piece alone. It gives up after about two seconds.
  for (int i = 0; i < 100 && first.empty(); ++i) first = host.read_for(20);  // the first piece
  EXPECT_FALSE(first.empty());
  // The whole reply is 16 bytes: 15 characters and the CR.
  EXPECT_LT(first.size(), 16u);
  std::string rest = host.read_line(1000);
  EXPECT_EQ(first + rest, "Model Z32A v7.5\r");
  int sent = 0;
  // Only sent entries are counted, and each piece has its own, so three pieces give three.
  for (const sim::TraceEntry& e : line.trace()) sent += e.received ? 0 : 1;
  EXPECT_EQ(sent, 3);
}

TEST_F(FaultLine, JunkInsideTheReply) {
  // The junk goes into the middle of the reply: 32 becomes 3, 0x10, 2. A given text replaces the
  // default byte, as with SS, where 0400 is parted after 04.
  line.add_fault(Fault(FaultKind::junk).for_key("CT").times(1));
  line.add_fault(Fault(FaultKind::junk).for_key("SS").times(1).with_text("\x7F\xFF"));
  HostLine host(line.start());
  // The literals are split so that the digits after the escape are not read as part of it.
  EXPECT_EQ(host.ask("ACT\n"), "3\x10" "2");
  EXPECT_EQ(host.ask("ASS\n"), "04\x7F\xFF" "00");
  EXPECT_EQ(host.ask("ACT\n"), "32");
}

TEST_F(FaultLine, WrongUnitAnswersALineForAnotherId) {
  line.add_fault(Fault(FaultKind::wrong_unit).for_unit('B').for_key("VR").times(1));
  line.unit('B').set_identity("Model Z30A v6.0");
  HostLine host(line.start());
  EXPECT_EQ(host.ask("CVR\n"), "Model Z30A v6.0");  // no unit C: B answers
  // The one use is spent, so a line for the absent unit C gets silence again.
  EXPECT_EQ(host.ask("CVR\n", 100), "");
  // Here the unit that B answers for is named, and it is one that exists, so two replies to the
  // same command arrive.
  line.add_fault(Fault(FaultKind::wrong_unit).for_unit('B').times(1).answering('A'));
  host.write("AHL1\n");  // both A and B answer
  EXPECT_EQ(host.read_for(500), "9000\r9000\r");
}

TEST_F(FaultLine, CutLineSendsPartOfTheReplyWithoutItsEnd) {
  line.add_fault(Fault(FaultKind::cut_line).for_key("VR").times(1));
  // Without keeping, the first 7 of the 15 characters of the VR reply arrive; keeping(1) leaves
  // just the 3 of 32. No line end follows, so the test reads for a fixed time and does not wait
  // for a complete line.
  line.add_fault(Fault(FaultKind::cut_line).for_key("CT").times(1).keeping(1));
  HostLine host(line.start());
  host.write("AVR\n");
  EXPECT_EQ(host.read_for(500), "Model Z");
  host.write("ACT\n");
  EXPECT_EQ(host.read_for(500), "3");
}

TEST_F(FaultLine, DisconnectClosesTheLine) {
  line.add_fault(Fault(FaultKind::disconnect).for_key("RS"));
  HostLine host(line.start());
  EXPECT_EQ(host.ask("AVR\n"), "Model Z32A v7.5");
  host.write("ARS\n");
  EXPECT_TRUE(host.hung_up(1000));
  // The host may see the hang-up before the simulator has stopped serving, so this waits up to
  // about a second for it.
  for (int i = 0; i < 100 && line.serving(); ++i) ::usleep(10000);
  EXPECT_FALSE(line.serving());
  // The disconnect fault has no count and would stay active on the new line.
  line.clear_faults();
  HostLine again(line.start());  // a new line can be started afterwards
  EXPECT_EQ(again.ask("AVR\n"), "Model Z32A v7.5");
}

TEST_F(FaultLine, FaultsOnOneCommandCombineWhateverTheirOrder) {
  // The cut is added first but takes effect after the junk: 10000 becomes 10, 0x10, 000 and is
  // then cut to three bytes. Cutting first would have given 100 with the junk inside it.
  line.add_fault(Fault(FaultKind::cut_line).for_key("FS1").times(1).keeping(3));
  line.add_fault(Fault(FaultKind::junk).for_key("FS1").times(1));
  line.add_fault(Fault(FaultKind::delay).for_key("FS1").times(1).with_ms(80));
  HostLine host(line.start());
  auto t0 = Clock::now();
  host.write("AFS1\n");
  EXPECT_EQ(host.read_for(600), "10\x10");  // junk in "10000", cut after 3
  EXPECT_GE(ms_since(t0), 80);
  EXPECT_EQ(host.ask("AFS1\n"), "10000");
}

// The faults of a noisy line, one reply each, and what the trace says of them.
TEST_F(FaultLine, NoisyLineFaultsAndTheirTrace) {
  // The cases run in order on one line and depend on it: the stale case expects the lbs reply of
  // the case before it, sent ahead of its own -9000. Damage is flagged only where the reply's own
  // bytes were changed, so extra lines from stale or flood do not count, nor does a digit fault
  // that finds no digit.
  struct Case {
    Fault fault;
    const char* line;
    std::string wire;
    bool damaged;
  } cases[] = {
      {Fault(FaultKind::digit).for_key("HL1").times(1), "AHL1", "90Y0\r", true},
      {Fault(FaultKind::digit).for_key("UN1").times(1), "AUN1", "lbs\r", false},  // no digit to change
      {Fault(FaultKind::stale).for_key("LL1").times(1), "ALL1", "lbs\r-9000\r", false},
      {Fault(FaultKind::flood).for_key("FS1").times(1).in_pieces(2).with_text("ZZZ"), "AFS1", "ZZZ\rZZZ\r10000\r",
       false},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the last entry belongs to the command just sent.
    line.clear_trace();
    line.add_fault(c.fault);
    // exchange hands the command over and returns the raw reply bytes, so this test needs neither
    // a started line nor a HostLine.
    EXPECT_EQ(line.exchange(c.line), c.wire) << c.line;
    const std::vector<sim::TraceEntry> trace = line.trace();
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // recorded.
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().answers, c.line);
    EXPECT_EQ(trace.back().damaged, c.damaged) << c.line;
  }
  // A backlog keeps the replies (the commands are carried out) until the
  // unit answers again, then sends them all first, in order.
  line.add_fault(Fault(FaultKind::backlog).for_unit('A').times(2));
  EXPECT_EQ(line.exchange("AHL1200"), "");
  EXPECT_EQ(line.exchange("AHL1"), "");
  // Although neither command was answered, the first has already set HL1 to 200.
  EXPECT_EQ(line.unit('A').param("HL1"), "200");
  EXPECT_EQ(line.exchange("BHL1"), "9000\r");  // another unit answers as usual
  line.clear_trace();
  // The third command releases everything: OK for the setting, 200 for the query, then its own
  // -9000.
  EXPECT_EQ(line.exchange("ALL1"), "OK\r200\r-9000\r");
  const std::vector<sim::TraceEntry> trace = line.trace();
  // One command and three replies make four entries. Each reply names the command it answers,
  // which is how a late reply can be told from the current one.
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(trace[1].answers, "AHL1200");
  EXPECT_EQ(trace[2].answers, "AHL1");
  EXPECT_EQ(trace[3].answers, "ALL1");
}

TEST_F(FaultLine, FaultsParsedFromText) {
  std::string error;
  // The kind comes first and the options follow as name=value pairs.
  auto f = sim::parse_fault("split,unit=B,key=HL1,count=4,ms=20,pieces=5", error);
  ASSERT_TRUE(f) << error;
  EXPECT_EQ(f->kind, FaultKind::split);
  EXPECT_EQ(f->unit, 'B');
  EXPECT_EQ(f->key, "HL1");
  EXPECT_EQ(f->count, 4);
  EXPECT_EQ(f->ms, 20);
  EXPECT_EQ(f->pieces, 5);
  for (const char* kind : {"backlog", "digit", "stale", "flood"}) {
    auto k = sim::parse_fault(kind, error);
    ASSERT_TRUE(k) << kind << error;
    EXPECT_EQ(sim::fault_kind_name(k->kind), kind);
  }
  // The doubled backslashes pass the escapes on as text for the parser to decode. The expected
  // string is given its length because it begins with a zero byte, which would otherwise end it.
  auto j = sim::parse_fault("junk,text=\\x00\\x1F", error);
  ASSERT_TRUE(j) << error;
  EXPECT_EQ(j->text, std::string("\x00\x1F", 2));
  // In turn: no kind, an unknown kind, an option without a value, a value that is not a number, a
  // unit of two letters, a hex escape of one digit and an unknown option.
  for (const char* bad : {"", "sulk", "delay,ms", "delay,ms=x", "delay,unit=AB", "junk,text=\\x4", "delay,colour=red"})
    EXPECT_FALSE(sim::parse_fault(bad, error)) << bad;
}

}  // namespace

namespace {

// Lines of random bytes, and commands cut short at every length, get an
// answer or nothing, never a crash (the sanitizers watch).
TEST(SimRobustness, RandomAndTruncatedLinesAreAnsweredOrIgnored) {
  sim::Instrument line;
  line.add_unit('A');
  line.add_unit('P', sim::Edition::plus, {"RUXE", "NONE", "CALC"});
  // The fixed seed makes a failing run repeatable.
  std::minstd_rand random(7);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
  const std::string alphabet = "AP0123456789ABCDEF@`?mXZKLTYSCIOEFHNUDRV ";
  for (int i = 0; i < 3000; ++i) {
    // Odd rounds address unit A and even rounds unit P, so both editions are exercised.
    std::string l(1, i % 2 ? 'A' : 'P');
    int n = length(random);
    // Every third round takes raw bytes, zero included. The others draw from characters used in
    // commands, which makes it likelier that a line gets past the first checks.
    for (int k = 0; k < n; ++k)
      l += i % 3 ? alphabet[static_cast<size_t>(byte(random)) % alphabet.size()] : static_cast<char>(byte(random));
    std::string out = line.exchange(l);
    // Silence is allowed, but any answer has to finish with a line end.
    if (!out.empty()) {
      EXPECT_TRUE(out.back() == '\r' || out.back() == '\n') << l;
    }
  }
  for (const char* command : {"AIA1K0000", "A@B3410000000000000000000000", "AmmFFF0", "AZZYC0", "ACL1A"}) {
    std::string c = command;
    // The range includes both the empty string and the whole command, so the six characters of
    // AZZYC0 give seven lines. The replies are not checked; the calls only have to return.
    for (size_t n = 0; n <= c.size(); ++n) line.exchange(c.substr(0, n));
  }
}

}  // namespace
