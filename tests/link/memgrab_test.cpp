/*
 * Checks the memory dump window, which reads three areas of the instrument in 16-byte steps and
 * writes each to a file of its own. The fixture moves into a scratch folder and connects;
 * show_modal() then runs the whole dump before it returns, and the tests read the files back.
 * Failures are brought about by a shortened reply, a press of the stop button and a file that
 * cannot be opened. In each case only the area concerned is cut short or skipped.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "link/frm_memgrab.h"
#include "tests/support/instrument_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace zlink {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST(MemoryDumpLine, AddressDataAndPrintableColumn) {
  // The last column has one character for each of the 16 bytes. Values from 0x20 to 0x7E appear as
  // themselves and the others as blanks, so 41 00 7F 20 31 reads "A   1".
  EXPECT_EQ(memory_dump_line("0800", "41007F20317E7F80FF1F4142434445FF"),
            "0800 41007F20317E7F80FF1F4142434445FF A   1~    ABCDE ");
}

class MemoryDump : public zelm_test::InstrumentFixture {
 protected:
  void SetUp() override {
    InstrumentFixture::SetUp();
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    saved_cwd_ = here;
    // The dump files land in the current folder, while dump_file() looks for them under root().
    // The old folder is kept so that TearDown can return to it before the base class finishes.
    ASSERT_EQ(::chdir(root().c_str()), 0);
    // No dump test is about how long a reply may take.
    zlink::set_least_reply_wait(zelm_test::kGenerousReplyWait);
    connect();
  }
  void TearDown() override {
    EXPECT_EQ(::chdir(saved_cwd_.c_str()), 0);
    InstrumentFixture::TearDown();
  }
  std::vector<std::string> dump_file(const std::string& name) { return lines_of(zelm_test::read_file(path(name))); }
  std::vector<std::string> memory_queries() {
    std::vector<std::string> q;
    for (const std::string& l : received())
      if (l.rfind("Amm", 0) == 0) q.push_back(l);
    return q;
  }

  std::string saved_cwd_;
};

TEST_F(MemoryDump, WritesTheThreeAreas) {
  line.unit('A').poke(0x0800, 0x41);
  line.unit('A').poke(0x0801, 0x00);
  line.unit('A').poke(0x0802, 0x7F);
  // Drops the commands sent by connect(), so a version query found later could only come from a
  // second connection.
  line.clear_trace();
  frm_memgrab w;
  w.show_modal();
  EXPECT_FALSE(w.is_loaded());
  EXPECT_TRUE(is_connected());  // opened with the link up: it stays up
  const std::vector<std::string> sent = received();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "AVR"), 0) << "no new connection";
  EXPECT_EQ(static_cast<size_t>(std::count_if(sent.begin(), sent.end(),
                                               [](const std::string& l) { return l.rfind("Amm", 0) == 0; })),
            sent.size())
      << "only memory reads go out";
  std::vector<std::string> ram = dump_file("memzelm.ram"), eeprom = dump_file("memzelm.eeprom"),
                           flash = dump_file("memzelm.flash");
  // One line holds 16 bytes: 0x0800 to 0x0BFF is 1024 bytes or 64 lines, 0x0D00 to 0x0FFF is 768
  // or 48, and 0x8000 to 0xFFFF is 32768 or 2048.
  ASSERT_EQ(ram.size(), 64u);
  ASSERT_EQ(eeprom.size(), 48u);
  ASSERT_EQ(flash.size(), 2048u);
  EXPECT_EQ(ram[0].substr(0, 5), "0800 ");
  EXPECT_EQ(ram[0].substr(5, 6), "41007F");
  // The text column starts at 38: four address digits, a blank, 32 hex digits and another blank.
  EXPECT_EQ(ram[0].substr(38, 3), "A  ");
  EXPECT_EQ(ram.back().substr(0, 5), "0BF0 ");
  EXPECT_EQ(eeprom[0].substr(0, 5), "0D00 ");
  EXPECT_EQ(eeprom.back().substr(0, 5), "0FF0 ");
  EXPECT_EQ(flash[0].substr(0, 5), "8000 ");
  EXPECT_EQ(flash.back().substr(0, 5), "FFF0 ");
  // Addresses run on in steps of 16 bytes, one line each.
  for (const auto* area : {&ram, &eeprom, &flash})
    for (size_t i = 1; i < area->size(); ++i)
      ASSERT_EQ(std::stoi((*area)[i].substr(0, 4), nullptr, 16), std::stoi((*area)[i - 1].substr(0, 4), nullptr, 16) + 16)
          << (*area)[i];
  for (const std::string& l : ram) EXPECT_EQ(l.size(), 4u + 1 + 32 + 1 + 16 + 1) << l;  // CR kept by getline
}

TEST_F(MemoryDump, AShortReplyEndsOnlyItsArea) {
  // A full reply has 32 hex digits, so 31 is one too few. The lines for 0D00 to 0D30 are already
  // written, which leaves four in the file.
  line.add_fault(sim::Fault(sim::FaultKind::cut_line).for_unit('A').for_key("mm0D40").keeping(31));
  zelm_test::ScriptedBoxes boxes;
  // The cut reply first raises a time-out. Ignoring it hands the 31 characters to the dump, which
  // then reports their length.
  boxes.answer("Time-Out Error", platform::kIgnore).answer("Error in dump -- len(reply) = 31", platform::kOk);
  frm_memgrab w;
  w.show_modal();
  EXPECT_EQ(dump_file("memzelm.ram").size(), 64u);
  EXPECT_EQ(dump_file("memzelm.eeprom").size(), 4u);
  EXPECT_EQ(dump_file("memzelm.flash").size(), 2048u);
}

TEST_F(MemoryDump, CancelEndsTheAreaBeingRead) {
  frm_memgrab w;
  bool pressed = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // The timer fires while show_modal() runs, and the flag limits it to one click. The line being
    // read is still written, so 0800 to 0840 makes five.
    if (!pressed && w.lb_address->text() == "0x0840") {
      pressed = true;
      w.btn_stop->click();
    }
  });
  watcher.start(0);
  w.show_modal();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(dump_file("memzelm.ram").size(), 5u);
  EXPECT_EQ(dump_file("memzelm.eeprom").size(), 48u);
  EXPECT_EQ(dump_file("memzelm.flash").size(), 2048u);
}

TEST_F(MemoryDump, AFileThatCannotBeOpenedSkipsItsArea) {
  // A folder of the same name cannot be opened as a file for writing, which forces the retry
  // question.
  std::filesystem::create_directory(path("memzelm.eeprom"));
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("Retry opening?", platform::kCancel);
  frm_memgrab w;
  w.show_modal();
  std::vector<std::string> q = memory_queries();
  EXPECT_EQ(q.size(), 64u + 2048u);
  // The prefix covers only 0D00 to 0DF0; the exact count above rules out reads from the rest of
  // the area.
  EXPECT_TRUE(std::none_of(q.begin(), q.end(), [](const std::string& l) { return l.rfind("Amm0D", 0) == 0; }));
  EXPECT_EQ(dump_file("memzelm.flash").size(), 2048u);
}

}  // namespace
}  // namespace zlink
