// The data recorder against the simulator on a pseudo-terminal: the file it
// opens, the commands it sends, the raw file byte for byte, the logic I/O,
// records that arrive during an exchange, and each way it ends.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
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
    // The recorder's replies may come late on a loaded machine; a late "OK"
    // must not be taken for a record.
    zlink::set_least_reply_wait(zelm_test::kGenerousReplyWait);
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

// The data folder removed while recording: noticed at the next look at the
// raw file's name or at the exit, whichever comes first; the exit says so.
TEST_F(Logrec, AFolderRemovedWhileRecordingIsAFailureNotASuccess) {
  options("1", "1", "0");
  line.set_baud(115200);
  line.unit('A').set_stream_rate(sim::line_limit_rate);
  for (int ms : {300, 1500}) {
    SCOPED_TRACE(ms);
    std::filesystem::create_directories(data_);
    ScriptedMessages messages;
    messages.answer("no longer has a name", 0);
    EXPECT_EQ(run([&](frm_logrec&) { std::filesystem::remove_all(data_); }, ms), 0);
    EXPECT_EQ(messages.pending(), 0u);
    EXPECT_EQ(window_->chars_saved, 0);
    window_.reset();
  }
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
  // One record in 1000 s: none arrives before the exit, however slow the
  // machine, so the exit has no data to convert and shows no box.
  line.unit('A').set_stream_rate(0.001);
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

// Erase restarts "Chars Read / Sec" from the emptied count: the first rate
// after it is of what came since, never below zero. The unit streams at the
// line's limit until a refresh has counted some records, and then nearly
// stops, so that what comes after the erase is less than the count before.
TEST_F(Logrec, EraseRestartsTheReadRate) {
  options("0", "1", "0");
  line.unit('A').set_stream_rate(sim::line_limit_rate);
  ScriptedMessages messages;
  messages.answer("Your data is in the file", 0);
  window_ = std::make_unique<frm_logrec>();
  window_->show_modeless();
  ASSERT_TRUE(window_->is_loaded());
  window_->tmr_display->stop();
  frm_logrec& w = *window_;
  QLabel* const read = w.lb_info[1];
  QLabel* const rate = w.lb_info[2];
  enum { counting, erased, refilling } phase = counting;
  QString rate_after_erase;
  QElapsedTimer clock;
  clock.start();
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (clock.elapsed() > 40000) {
      ADD_FAILURE() << "no refresh in phase " << phase;
      w.btn_exit->click();
      driver.stop();
    } else if (phase == counting && read->text().toLongLong() > 0) {
      line.unit('A').set_stream_rate(0.001);
      w.btn_erase->click();
      read->clear();
      rate->clear();
      phase = erased;
    } else if (phase == erased && !rate->text().isEmpty()) {
      rate_after_erase = rate->text();
      line.unit('A').set_stream_rate(100);  // some data for the exit to keep
      phase = refilling;
    } else if (phase == refilling && w.chars_saved > 0) {
      w.btn_exit->click();
      driver.stop();
    }
  });
  driver.start(10);
  w.record();
  EXPECT_EQ(w.exit_status(), 0);
  bool number = false;
  const double shown = rate_after_erase.trimmed().toDouble(&number);
  EXPECT_TRUE(number) << rate_after_erase.toStdString();
  EXPECT_GE(shown, 0) << "the rate counted from the count before the erase";
}

// While it records, the figures show the characters read at least twice a
// second, however long each pass of the loop sleeps.
TEST_F(Logrec, TheFiguresRefreshWhileItRecords) {
  options("0", "1", "0");
  ScriptedMessages messages;
  messages.answer("Your data is in the file", 0);
  int64_t shown = -1, read = 0;
  EXPECT_EQ(run(
                [&](frm_logrec& w) {
                  shown = w.lb_info[1]->text().toLongLong();
                  read = w.chars_read;
                },
                2000),
            0);
  EXPECT_GT(shown, 0);
  EXPECT_LE(shown, read);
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

// The line goes away mid-recording (the simulator ends): the recording
// ends at once with the raw file closed on every record that came, the user
// is told where it is, and nothing waits for an Exit that would spin on.
TEST_F(Logrec, ALostPortEndsTheRecordingAndKeepsWhatArrived) {
  options("0", "1", "1");
  line.set_baud(38400);
  ScriptedMessages messages;
  messages.answer("The serial port was lost while recording:", 0);
  std::string sent_before_loss;
  EXPECT_EQ(run([&](frm_logrec&) {
              line.stop();
              sent_before_loss = records_sent();
            }, 400),
            1);
  EXPECT_EQ(messages.pending(), 0u);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_NE(messages.shown()[0].prompt.find("The data received until then are in " + data_ + "/logrec0001.dat"),
            std::string::npos)
      << messages.shown()[0].prompt;
  const std::string raw = zelm_test::read_file(data_ + "/logrec0001.dat");
  EXPECT_GT(raw.size(), 0u);
  // The trace records a write before making it: the record in flight when
  // the line stopped may be in the trace and not on the line. What the
  // system held for the port when it hung up is dropped by the system: at
  // most what the line carries while the recorder gathers a batch (20 ms,
  // 77 characters at 38400 baud) besides that record.
  ASSERT_LE(raw.size(), sent_before_loss.size());
  EXPECT_EQ(raw, sent_before_loss.substr(0, raw.size()));
  EXPECT_LE(sent_before_loss.size() - raw.size(), 77u + 2 * 40u) << "records lost that had come";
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
// through its Exit button, which nothing clicks here: it is stopped once its
// raw file holds some records.
class LogrecProgram : public zelm_test::TempEnv {};

TEST_F(LogrecProgram, RecordsTheStoredModeIntoANewRawFile) {
  const std::string data = path("data");
  std::filesystem::create_directories(data);
  zelm_test::write_file(data + "/logrec0041.dat", "kept");
  platform::store::set("Ostrel", "Directories", "Data Directory", data);
  platform::store::set("Ostrel", "Logrec", "CHN2", "1");
  zelm_test::SimulatorProcess sim(root(), {"--noise", "0", "--baud", "38400"});
  ASSERT_FALSE(sim.device().empty());
  const std::string raw_path = data + "/logrec0042.dat";
  zelm_test::ToolResult r = zelm_test::run_tool_until(LOGREC_EXE, {}, root(), sim.device(), root(),
                                                      [&] { return zelm_test::read_file(raw_path).size() >= 50; });
  EXPECT_EQ(r.status, -1) << "stopped once it had recorded: " << r.standard_error;
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(zelm_test::read_file(data + "/logrec0041.dat"), "kept");
  const std::string raw = zelm_test::read_file(raw_path);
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
