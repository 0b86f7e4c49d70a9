// The data recorder against the simulator on a pseudo-terminal: the file it
// opens, the commands it sends, the raw file byte for byte, the logic I/O,
// records that arrive during an exchange, and each way it ends.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "platform/settings_store.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/sim_line.h"
#include "tests/tools/tool_process.h"
#include "tools/logrec/convert.h"
#include "tools/logrec/frm_logrec.h"

namespace tools::logrec {
namespace {

namespace store = platform::store;
using zelm_test::ScriptedMessages;

class LogrecFiles : public zelm_test::TempEnv {};

TEST_F(LogrecFiles, NextNumberAfterTheHighest) {
  const std::string folder = path("data");
  std::filesystem::create_directories(folder);
  EXPECT_EQ(highest_raw_number(folder), 0);
  zelm_test::write_file(folder + "/logrec.dat", "");
  EXPECT_EQ(highest_raw_number(folder), 0);
  zelm_test::write_file(folder + "/logrec0007.dat", "");
  zelm_test::write_file(folder + "/logrec0012.dat", "");
  zelm_test::write_file(folder + "/logrec0099.txt", "");
  EXPECT_EQ(highest_raw_number(folder), 12);
  EXPECT_EQ(raw_file_path_of(folder, 13), folder + "/logrec0013.dat");
  EXPECT_EQ(raw_file_path_of(folder, 10000), folder + "/logrec10000.dat");
  zelm_test::write_file(folder + "/logrec99999999999.dat", "");  // saturates, and the next one is still above
  EXPECT_EQ(raw_file_path_of(folder, highest_raw_number(folder) + 1), folder + "/logrec2147483648.dat");
}

TEST(LogrecModes, FromTheBoxesOrTheText) {
  EXPECT_EQ(stream_mode_of(false, true, true, ""), "XC0");
  EXPECT_EQ(stream_mode_of(true, true, false, ""), "YC1");
  EXPECT_EQ(stream_mode_of(true, false, true, ""), "YC2");
  EXPECT_EQ(stream_mode_of(true, false, false, ""), "");
  EXPECT_EQ(stream_mode_of(true, true, true, "XC2"), "XC2");
  EXPECT_EQ(without_control_characters("XC\r\n1\t\x7f"), "XC1");
}

class Logrec : public zelm_test::SimLine {
 protected:
  void SetUp() override {
    SimLine::SetUp();
    data_ = path("data");
    std::filesystem::create_directories(data_);
    store::set("Ostrel", "Directories", "Data Directory", data_);
    line.unit('A').set_noise(0);
  }
  void TearDown() override {
    window_.reset();
    SimLine::TearDown();
  }
  void options(const char* time, const char* chn1, const char* chn2, const std::string& message = "") {
    store::set("Ostrel", "Logrec", "TIME", time);
    store::set("Ostrel", "Logrec", "CHN1", chn1);
    store::set("Ostrel", "Logrec", "CHN2", chn2);
    store::set("Ostrel", "Logrec", "Message", message);
  }
  // Loads the window, runs the recording, does `during` after `ms` and then
  // clicks Exit; the exit status.
  int run(std::function<void(frm_logrec&)> during = nullptr, int ms = 300) {
    window_ = std::make_unique<frm_logrec>();
    window_->show_modeless();
    if (!window_->is_loaded()) return window_->exit_status();
    window_->tmr_display->stop();
    QTimer::singleShot(ms, window_.get(), [this, during, ms] {
      if (during) during(*window_);
      QTimer::singleShot(ms, window_.get(), [this] { window_->btn_exit->click(); });
    });
    window_->record();
    return window_->exit_status();
  }
  std::vector<std::string> sent() const {
    std::vector<std::string> out;
    for (const sim::TraceEntry& e : line.trace())
      if (e.received) out.push_back(e.bytes);
    return out;
  }
  // Every record the simulator put on the line, in order.
  std::string records_sent() const {
    auto is_record = [](const std::string& b) {
      if (b.size() < 2 || b.back() != '\r') return false;
      return std::all_of(b.begin(), b.end() - 1, [](char c) { return std::isxdigit(c) || c == ','; });
    };
    std::string out;
    for (const sim::TraceEntry& e : line.trace())
      if (!e.received && is_record(e.bytes)) out += e.bytes;
    return out;
  }
  std::vector<std::string> data_files() const { return zelm_test::file_names(data_); }

  std::string data_;
  std::unique_ptr<frm_logrec> window_;
};

// The output at the line's limit: the first records follow the "OK" of the
// mode at once.
TEST_F(Logrec, StoredTimeAndChannel1SendTheBareZzThenYc1AndKeepEveryRecord) {
  options("1", "1", "0");
  line.set_baud(115200);
  line.unit('A').set_stream_rate(sim::line_limit_rate);
  ScriptedMessages messages;
  messages.answer("Your data is in the file " + data_ + "/logrec0001.txt", 0);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(messages.pending(), 0u);
  std::vector<std::string> s = sent();
  auto first = std::find(s.begin(), s.end(), "AT0");
  ASSERT_NE(first, s.end());
  EXPECT_EQ(std::vector<std::string>(first, first + 4), (std::vector<std::string>{"AT0", "AZZ", "AT0", "AZZYC1"}));
  EXPECT_EQ(std::vector<std::string>(s.end() - 3, s.end()), (std::vector<std::string>{"AZZ", "ASC1", "ASC2"}));
  const std::string raw = zelm_test::read_file(data_ + "/logrec0001.dat");
  EXPECT_GT(raw.size(), 0u);
  EXPECT_EQ(raw, records_sent());
  EXPECT_EQ(window_->chars_saved, static_cast<int64_t>(raw.size()));
  const std::string text = zelm_test::read_file(data_ + "/logrec0001.txt");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(raw.begin(), raw.end(), '\r'));
  EXPECT_EQ(store::get("Ostrel", "Logrec", "TIME", ""), "1");
}

TEST_F(Logrec, NothingStoredSendsNoModeAndAnEmptyRunDeletesItsFile) {
  options("0", "0", "0");
  zelm_test::write_file(data_ + "/logrec0007.dat", "old");
  EXPECT_EQ(run(), 0);
  std::vector<std::string> s = sent();
  EXPECT_EQ(std::count(s.begin(), s.end(), "AZZ"), 1);  // only the exit's
  EXPECT_EQ(s.back(), "AZZ");
  EXPECT_EQ(data_files(), (std::vector<std::string>{"logrec0007.dat"}));
  EXPECT_EQ(zelm_test::read_file(data_ + "/logrec0007.dat"), "old");
  EXPECT_EQ(store::list_section("Ostrel", "Logrec"),
            (std::vector<store::Entry>{{"TIME", "0"}, {"CHN1", "0"}, {"CHN2", "0"}, {"Message", ""}}));
}

TEST_F(Logrec, ExitBeforeTheFirstTickRunsTheWholeExit) {
  options("0", "1", "1");
  window_ = std::make_unique<frm_logrec>();
  window_->show_modeless();
  window_->tmr_display->stop();
  window_->btn_exit->click();
  window_->record();
  EXPECT_EQ(window_->exit_status(), 0);
  EXPECT_FALSE(window_->is_loaded());
  std::vector<std::string> s = sent();
  EXPECT_EQ(s.back(), "AZZ");
  EXPECT_NE(std::find(s.begin(), s.end(), "AZZXC0"), s.end());
  EXPECT_FALSE(zlink::is_connected());
}

// A record put between each command and its reply reaches the raw file and
// fails no exchange.
// Erase starts the file afresh and resets both counts; once the exit has
// run, no control acts any more.
TEST_F(Logrec, EraseStartsAfreshAndNothingActsAfterTheExit) {
  options("0", "1", "0");
  ScriptedMessages messages;
  messages.answer("Your data is in the file", 0);
  std::string raw_before_erase;
  EXPECT_EQ(run([&](frm_logrec& w) {
              raw_before_erase = zelm_test::read_file(w.raw_file_path);
              w.btn_erase->click();
              EXPECT_EQ(w.chars_saved, 0);
              EXPECT_EQ(w.chars_read, 0);
            }),
            0);
  EXPECT_GT(raw_before_erase.size(), 0u);
  const std::string raw = zelm_test::read_file(data_ + "/logrec0001.dat");
  EXPECT_EQ(window_->chars_saved, static_cast<int64_t>(raw.size()));
  EXPECT_EQ(window_->chars_read, window_->chars_saved);
  EXPECT_NE(records_sent().find(raw), std::string::npos);
  EXPECT_NE(records_sent().rfind(raw), 0u);  // the records before the erase are gone
  line.clear_trace();
  window_->cb_time->click();
  window_->btn_erase->click();
  window_->btn_setup->click();
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(zelm_test::read_file(data_ + "/logrec0001.dat"), raw);
}

TEST_F(Logrec, ADataFolderThatCannotBeWrittenFallsBack) {
  store::set("Ostrel", "Directories", "Data Directory", path("no/such/folder"));
  options("0", "0", "0");
  window_ = std::make_unique<frm_logrec>();
  window_->show_modeless();
  window_->tmr_display->stop();
  const std::string file = window_->raw_file_path;
  EXPECT_EQ(file.rfind("/logrec0001.dat"), file.size() - 15) << file;
  EXPECT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(file.find(path("no")), std::string::npos);
  window_->btn_exit->click();
  window_->record();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Logrec, RecordsBeforeARepliesAreKeptAndNoExchangeFails) {
  options("0", "1", "1");
  line.add_fault(sim::Fault(sim::FaultKind::record).for_unit('A').for_key("T0"));
  line.add_fault(sim::Fault(sim::FaultKind::record).for_unit('A').for_key("ZZ"));
  ScriptedMessages messages;
  messages.answer("Your data is in the file", 0);
  EXPECT_EQ(run(), 0);  // an unscripted box would fail the test
  EXPECT_EQ(messages.pending(), 0u);
  const std::string raw = zelm_test::read_file(data_ + "/logrec0001.dat");
  EXPECT_EQ(raw, records_sent());
  EXPECT_GT(raw.size(), 0u);
}

TEST_F(Logrec, SetLogicIoWritesThePatternWordsTheFirmwareHas) {
  struct Case {
    const char* identity;
    int words;
  } cases[] = {{"Model Z32A v4.0", 12}, {"Model Z32A v7.5", 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identity);
    line.unit('A').set_identity(c.identity);
    line.clear_trace();
    options("0", "1", "0");
    ScriptedMessages messages;
    messages.answer("This command erases all logic I/O stored in the Zelm!!", 1).answer("Your data is in the file", 0);
    EXPECT_EQ(run([](frm_logrec& w) { w.btn_setup->click(); }), 0);
    EXPECT_EQ(messages.pending(), 0u);
    std::vector<std::string> expected = {"AZZ", "AT0", "ASS", "ASS0400"};
    for (int i = 0; i < c.words; ++i) expected.push_back(std::string("ASP") + static_cast<char>('A' + i) + "0000");
    for (int n = 1; n <= 3; ++n)
      for (char r = 'A'; r <= 'J'; ++r)
        for (const char* key : {"AIA", "AOE"}) expected.push_back(key + std::to_string(n) + r + "0000");
    for (const char* more : {"AT0", "AZZXC1", "ASPA4000", "ASPB4000", "ASPC0100", "ASPD0000", "AT1"})
      expected.push_back(more);
    std::vector<std::string> s = sent();
    auto at = std::search(s.begin(), s.end(), expected.begin(), expected.end());
    EXPECT_NE(at, s.end());
    // The exit clears again, after the output stopped.
    EXPECT_EQ(std::count(s.begin(), s.end(), "ASPA0000"), 2);
    EXPECT_EQ(std::count(s.begin(), s.end(), "AIA1K0000"), 0);
    EXPECT_TRUE(window_->logic_io_programmed);
    window_.reset();
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
  }
}

TEST_F(Logrec, AModeTextGoesOutAsOneLineAndLeavesTheRawFileUnconverted) {
  options("0", "0", "0", "XC\r\n1");
  ScriptedMessages messages;
  messages.answer("the data file WILL NOT be converted to engineering units", 1);
  EXPECT_EQ(run([](frm_logrec& w) { w.btn_setup->click(); }), 0);
  EXPECT_EQ(messages.pending(), 0u);
  std::vector<std::string> s = sent();
  EXPECT_NE(std::find(s.begin(), s.end(), "AZZXC1"), s.end());
  EXPECT_EQ(std::find(s.begin(), s.end(), "A1"), s.end());
  EXPECT_EQ(data_files(), (std::vector<std::string>{"logrec0001.dat"}));
  EXPECT_GT(zelm_test::read_file(data_ + "/logrec0001.dat").size(), 0u);
  EXPECT_EQ(store::get("Ostrel", "Logrec", "Message", "?"), "XC1");
}

TEST_F(Logrec, ARefusedModeEndsAtOnceWithTheRedBox) {
  options("0", "1", "0");
  line.add_fault(sim::Fault(sim::FaultKind::error).for_unit('A').for_key("ZZXC1"));
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("Zelm Error:\"!E\" in response to \"AZZXC1\"", platform::kIgnore);
  ScriptedMessages messages;
  messages.answer("Error setting up ZZ command: !E", 0);
  EXPECT_EQ(run(), 1);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].style, library::mb_scheme_red);
  EXPECT_EQ(store::get("Ostrel", "Logrec", "Message", "?"), "");  // as stored, not saved again
  EXPECT_EQ(sent().back(), "AZZXC1");
  EXPECT_EQ(data_files(), (std::vector<std::string>{"logrec0001.dat"}));
}

TEST_F(Logrec, TheVersionGateIsNumeric) {
  for (const char* identity : {"Model Z32A v3.8", "Model Z32A v10.2", "Model Z32A v3.9"}) {
    SCOPED_TRACE(identity);
    line.unit('A').set_identity(identity);
    const bool refused = std::string(identity).find("3.8") != std::string::npos;
    ScriptedMessages messages;
    if (refused) messages.answer("This program does not work with Zelm versions < 3.9", 0);
    EXPECT_EQ(run(), refused ? 1 : 0);
    EXPECT_EQ(messages.pending(), 0u);
    window_.reset();
  }
}

}  // namespace
}  // namespace tools::logrec

namespace tools::logrec {
namespace {

// The built recorder against zelmsim: it sends the stored mode and appends
// what comes, record by record, to its raw file. The program ends only
// through its Exit button, which nothing clicks here: it is stopped when
// the run's time is up.
class LogrecProgram : public zelm_test::TempEnv {};

TEST_F(LogrecProgram, RecordsTheStoredModeIntoANewRawFile) {
  const std::string data = path("data");
  std::filesystem::create_directories(data);
  zelm_test::write_file(data + "/logrec0041.dat", "kept");
  platform::store::set("Ostrel", "Directories", "Data Directory", data);
  platform::store::set("Ostrel", "Logrec", "CHN2", "1");
  zelm_test::SimulatorProcess sim(root(), {"--noise", "0", "--baud", "38400"});
  ASSERT_FALSE(sim.device().empty());
  zelm_test::ToolResult r = zelm_test::run_tool(LOGREC_EXE, {}, root(), sim.device(), root(), 2500);
  EXPECT_EQ(r.status, -1) << "stopped at the end of its time: " << r.standard_error;
  EXPECT_EQ(zelm_test::read_file(data + "/logrec0041.dat"), "kept");
  const std::string raw = zelm_test::read_file(data + "/logrec0042.dat");
  ASSERT_GE(raw.size(), 50u);
  const std::string whole = raw.substr(0, raw.rfind('\r') + 1);
  for (size_t at = 0; at < whole.size(); at += 5) EXPECT_EQ(whole[at + 4], '\r') << at;  // "RRRR" CR, ch2
  std::vector<std::string> sent = zelm_test::trace_received(sim.finish());
  auto start = std::find(sent.begin(), sent.end(), "AT0");
  ASSERT_NE(start, sent.end());
  EXPECT_EQ(std::vector<std::string>(start, sent.end()), (std::vector<std::string>{"AT0", "AZZXC2"}));
}

// Firmware below 3.9, with nobody at the screen: the refusal goes to standard
// error and the program ends with 1 at once, recording nothing.
TEST_F(LogrecProgram, OldFirmwareEndsWithOneAndSaysWhy) {
  zelm_test::SimulatorProcess sim(root(), {"--identity", "A=Model Z321 v3.8"});
  ASSERT_FALSE(sim.device().empty());
  zelm_test::ToolResult r = zelm_test::run_tool(LOGREC_EXE, {}, root(), sim.device(), root());
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << r.standard_error;
  EXPECT_NE(r.standard_error.find("This program does not work with Zelm versions < 3.9"), std::string::npos)
      << r.standard_error;
  const std::vector<std::string> sent = zelm_test::trace_received(sim.finish());
  EXPECT_EQ(std::find(sent.begin(), sent.end(), "AT0"), sent.end());
}

}  // namespace
}  // namespace tools::logrec
