// The memory dump tool: the link's older profile, and the built program.
#include "tools/memgrab/memgrab.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "library/hexstr.h"
#include "link/connection.h"
#include "link/frm_memgrab.h"
#include "link/modelzelm.h"
#include "link/profile.h"
#include "link/szelm.h"
#include "platform/clock.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/sim_line.h"
#include "tests/tools/tool_process.h"

namespace zlink {
namespace {

using sim::FaultKind;
using zelm_test::fault;
using zelm_test::ScriptedBoxes;
using zelm_test::text_lines;

// Runs a test against the simulated line with the link set to its older profile. The profile is
// state shared by the whole program, and several tests switch it to the shared one halfway to
// compare the two, so SetUp sets it afresh and TearDown puts the shared one back for whatever test
// runs next.
class OlderProfile : public zelm_test::SimLine {
 protected:
  void SetUp() override {
    SimLine::SetUp();
    set_link_profile(LinkProfile::memgrab);
    // The older profile refuses the Z32A identity, so the unit must name a model that this profile
    // accepts or connecting would fail.
    line.unit('A').set_identity("Model Z321 v7.5");
  }
  void TearDown() override {
    set_link_profile(LinkProfile::shared);
    SimLine::TearDown();
  }
  // Milliseconds that one silent attempt waits, on a clock that moves one
  // millisecond each time the wait reads it (so the load of the machine
  // cannot stretch it).
  uint32_t silent_wait_ms(const std::function<void()>& attempt) {
    // The result is the number of clock reads, since each read adds one. The hook refers to this
    // local count, so it has to be taken out before the function returns. The callers' tolerance
    // of 2 leaves room for a read more or less.
    uint32_t now = 0;
    platform::set_clock_hook([&now] { return ++now; });
    attempt();
    platform::set_clock_hook(nullptr);
    return now;
  }
};

// The same silent attempt is timed under both profiles. At 115200 baud the scaled wait is about 67
// ms, which is below the shared profile's 100 ms floor, so a floor wrongly applied to the older
// profile would show.
TEST_F(OlderProfile, WaitsHaveNoFloor) {
  ASSERT_TRUE(set_baud("115200"));
  open_link();
  line.add_fault(fault(FaultKind::silent, "HL1"));
  auto attempt = [] { transact("HL1", 0.2f, 0, "A"); };
  EXPECT_NEAR(silent_wait_ms(attempt), 67, 2);  // 0.2 s x 38400 / 115200
  set_link_profile(LinkProfile::shared);
  EXPECT_NEAR(silent_wait_ms(attempt), 100, 2);  // the shared floor
}

// The factor 4 is 38400 / 9600. The shared result of 160 ms lies above the 100 ms floor, so it
// shows the stretched wait and not the floor.
TEST_F(OlderProfile, IdentityWaitsHalfASecondStretched) {
  ASSERT_TRUE(set_baud("9600"));
  open_link();
  line.add_fault(fault(FaultKind::silent, "VR"));
  auto attempt = [] { EXPECT_FALSE(identify_instrument()); };
  EXPECT_NEAR(silent_wait_ms(attempt), 2000, 2);  // 0.5 s x 4
  set_link_profile(LinkProfile::shared);
  EXPECT_NEAR(silent_wait_ms(attempt), 160, 2);  // 0.04 s x 4
}

TEST_F(OlderProfile, KnowsNoEditionA) {
  struct Case {
    const char* reply;
    bool older, shared;
  } cases[] = {{"Model Z32A v7.5", false, true},
               {"Model Z321 v7.5", true, true},
               {"Model Z32+ v1.05", true, true},
               {"Model Z32 v7.5", true, true},
               {"Model Z32X v7.5", false, false}};
  // The profile is read at the time of parsing, so each reply is parsed once under either setting.
  // The Z32X row shows that the shared profile too refuses an unknown model.
  for (const Case& c : cases) {
    set_link_profile(LinkProfile::memgrab);
    EXPECT_EQ(parse_identity(c.reply).accepted, c.older) << c.reply;
    set_link_profile(LinkProfile::shared);
    EXPECT_EQ(parse_identity(c.reply).accepted, c.shared) << c.reply;
  }
  set_link_profile(LinkProfile::memgrab);
  // The plus model's 1.05 is reported as 8.05, which a numeric comparison places above 7.5.
  EXPECT_EQ(parse_identity("Model Z32+ v1.05").version, "8.05");
}

TEST_F(OlderProfile, LinesEndWithCrLfAndErrorsQuoteWithApostrophes) {
  open_link();
  // One memory line is 16 bytes, sent as 32 hex digits. The comparison below covers everything the
  // line has received, so it must come before any further command.
  EXPECT_EQ(query("mm0800", 0.5f).size(), 32u);
  EXPECT_EQ(line.received_bytes(), "Amm0800\r\n");
  line.add_fault(fault(FaultKind::silent, "HL1"));
  transact("HL1", 0.2f, 0, "A");
  EXPECT_EQ(link_error(),
            "Time-Out Error: Message: 'AHL1' (0 characters untransmitted)\r\nTime out time:0.2\r\nReceived: ''");
  // No fault is needed here: the simulator itself answers the unknown command with !E, and this
  // error replaces the time-out text.
  transact("XX", 0.2f, 0, "A");
  EXPECT_EQ(link_error(), "Zelm Error:'!E' in response to 'AXX'");
}

TEST_F(OlderProfile, OpensAtTheSettingsBaudOnlyAndReopensWithTheSettingsKept) {
  // The stored baud differs from the 9600 of the port's settings text, so the checks can tell
  // which of the two the open used.
  ASSERT_TRUE(set_baud("128000"));
  open_link();
  platform::SerialPort& port = link_serial_port();
  int32_t baud = 0;
  EXPECT_EQ(port.Settings(), "9600,n,8,1");
  ASSERT_TRUE(port.get_baud(baud));
  EXPECT_EQ(baud, 9600);
  // Retry reopens the port as it stands: no baud written back.
  port.setSettings("4800,n,8,1");
  // Three silences lead to the one scripted box, and the attempt after Retry is answered. The 4800
  // set above matches neither the stored baud nor the first settings, so a reopen that wrote
  // either back would be noticed.
  line.add_fault(fault(FaultKind::silent, "HL1", 3));
  ScriptedBoxes boxes;
  boxes.answer("Time-Out Error", platform::kRetry);
  EXPECT_EQ(query("HL1", 0.2f), "9000");
  EXPECT_EQ(port.Settings(), "4800,n,8,1");
  // The shared profile opens and reopens at the exact stored baud.
  disconnect_instrument();
  // The baud is chosen when the port opens, so the link is closed before the profile changes and
  // opened again after it.
  set_link_profile(LinkProfile::shared);
  open_link();
  ASSERT_TRUE(port.get_baud(baud));
  EXPECT_EQ(baud, 128000);
}

TEST_F(OlderProfile, ConnectsWithTheOlderTimeOuts) {
  connect_instrument();
  EXPECT_TRUE(is_connected());
  EXPECT_EQ(instrument_version(), "7.5");
  EXPECT_EQ(channel_module_type(2), "WEPI");
}

TEST_F(OlderProfile, BadHexIsNamedInTheOlderWords) {
  // A bad number ends the program once its box is answered. The trap turns that end into an
  // exception, so the test can go on to the second profile.
  zelm_test::EndProgramTrap trap;
  ScriptedBoxes boxes;
  boxes.answer("Bad Long Hex Number:\"G1\"\r\n(Length=2:", platform::kOk);
  EXPECT_THROW(library::hex_to_long("G1"), zelm_test::ProgramEnded);
  set_link_profile(LinkProfile::shared);
  boxes.answer("Bad 32-bit Integer Hex Number:\"G1\"", platform::kOk);
  EXPECT_THROW(library::hex_to_long("G1"), zelm_test::ProgramEnded);
}

// The dump window of the tool, opened with the link up so that it returns.
class OlderDump : public OlderProfile {
 protected:
  // The dump writes its files into the current folder, so the test moves into its temporary folder
  // and remembers the old one. TearDown moves back before the base class cleans up.
  void SetUp() override {
    OlderProfile::SetUp();
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    saved_cwd_ = here;
    ASSERT_EQ(::chdir(root().c_str()), 0);
    connect_instrument();
  }
  void TearDown() override {
    EXPECT_EQ(::chdir(saved_cwd_.c_str()), 0);
    OlderProfile::TearDown();
  }
  size_t lines_in(const std::string& name) { return text_lines(zelm_test::read_file(path(name))).size(); }
  std::string saved_cwd_;
};

// A line covers 16 bytes, so the replies for 0800 to 0840 give five lines before the one for 0850
// comes with 33 digits instead of 32. The other two areas still reach their full 48 and 2048
// lines.
TEST_F(OlderDump, AnOverlongReplyEndsOnlyItsArea) {
  // 09 lies below 32 and C8 (200) above 126, so the two bytes try both ends of the printable
  // range.
  line.unit('A').poke(0x0800, 0x09);
  line.unit('A').poke(0x0801, 0xC8);
  line.add_fault(fault(FaultKind::error, "mm0850", -1, [](sim::Fault& f) { f.text = std::string(33, '0'); }));
  ScriptedBoxes boxes;
  boxes.answer("Error in dump -- len(reply) = 33", platform::kOk);
  frm_memgrab w(nullptr, tools::memgrab::kMemoryTimeOut, false);
  w.show_modal();
  EXPECT_EQ(lines_in("memzelm.ram"), 5u);
  EXPECT_EQ(lines_in("memzelm.eeprom"), 48u);
  EXPECT_EQ(lines_in("memzelm.flash"), 2048u);
  std::string first = text_lines(zelm_test::read_file(path("memzelm.ram")))[0];
  EXPECT_EQ(first.substr(0, 9), "0800 09C8");
  EXPECT_EQ(first.substr(38, 2), "  ") << "bytes outside 32..126 show as blanks";
}

// The built program against zelmsim, run twice in one folder: each run
// connects, dumps, ends with 0 and replaces the files, a planted link too.
class MemgrabProgram : public zelm_test::TempEnv {};

TEST_F(MemgrabProgram, DumpsTheThreeAreasAndReplacesTheFiles) {
  {
    zelm_test::SimulatorProcess sim(root(), {"--identity", "A=Model Z321 v7.5"});
    ASSERT_FALSE(sim.device().empty());
    const std::string folder = root();
    for (int run = 0; run < 2; ++run) {
      zelm_test::ToolResult r = zelm_test::run_tool(MEMGRAB_EXE, {}, folder, sim.device(), folder);
      EXPECT_EQ(r.status, 0) << r.standard_error;
      EXPECT_EQ(text_lines(zelm_test::read_file(folder + "/memzelm.ram")).size(), 64u);
      EXPECT_EQ(text_lines(zelm_test::read_file(folder + "/memzelm.eeprom")).size(), 48u);
      EXPECT_EQ(text_lines(zelm_test::read_file(folder + "/memzelm.flash")).size(), 2048u);
      if (run == 0) {
        std::filesystem::remove(folder + "/memzelm.ram");
        // The link points to a file that does not exist. If the second run wrote through it, the
        // target would come into being, which the check after the loop rules out.
        ASSERT_EQ(::symlink((folder + "/target").c_str(), (folder + "/memzelm.ram").c_str()), 0);
      }
    }
    EXPECT_FALSE(std::filesystem::is_symlink(folder + "/memzelm.ram"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/target"));
    EXPECT_EQ(zelm_test::read_file(folder + "/memzelm.eeprom").substr(0, 5), "0D00 ");
    const std::string bytes = sim.received_bytes();
    EXPECT_NE(bytes.find("AVR\r\nATY1\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Amm0800\r\nAmm0810\r\n"), std::string::npos);
    std::vector<std::string> sent = zelm_test::trace_received(sim.finish());
    // Two runs asking once each for the first flash line make 2; a repeated request would raise
    // the count.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "Amm8000"), 2);
  }
}

// An EEPROM line answered with 31 digits: with nobody at the screen the
// box's text goes to standard error, the other areas are read in full, and
// the run ends with 1, naming the area that is not whole.
TEST_F(MemgrabProgram, AnAreaCutShortEndsWithOneAndIsNamed) {
  // The lines for 0D00, 0D10, 0D20 and 0D30 are written before the short reply to 0D40, hence the
  // 4 of 48 expected below.
  zelm_test::SimulatorProcess sim(root(), {"--identity", "A=Model Z321 v7.5", "--fault",
                                           "error,key=mm0D40,text=" + std::string(31, '0')});
  ASSERT_FALSE(sim.device().empty());
  zelm_test::ToolResult r = zelm_test::run_tool(MEMGRAB_EXE, {}, root(), sim.device(), root());
  EXPECT_EQ(r.status, 1) << r.standard_error;
  EXPECT_NE(r.standard_error.find("Error in dump -- len(reply) = 31"), std::string::npos) << r.standard_error;
  EXPECT_NE(r.standard_error.find("The eeprom area was not dumped whole: \"memzelm.eeprom\" holds 4 of its 48 lines"),
            std::string::npos)
      << r.standard_error;
  EXPECT_EQ(r.standard_error.find("ram area"), std::string::npos) << r.standard_error;
  EXPECT_EQ(text_lines(zelm_test::read_file(path("memzelm.eeprom"))).size(), 4u);
  EXPECT_EQ(text_lines(zelm_test::read_file(path("memzelm.flash"))).size(), 2048u);
}

}  // namespace
}  // namespace zlink
