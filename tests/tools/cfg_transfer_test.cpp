// The configuration download and upload tools, in process against the
// simulator and as built programs.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "library/program_info.h"
#include "link/modelzelm.h"
#include "link/szelm.h"
#include "platform/file_dialog.h"
#include "tests/support/instrument_fixture.h"
#include "tests/support/scripted_boxes.h"
#include "tests/tools/tool_process.h"
#include "tools/cfgpull/frm_zelm.h"

namespace tools::cfgpull {
namespace {

using zelm_test::read_file;
using zelm_test::ScriptedBoxes;
using zelm_test::text_lines;
using zelm_test::write_file;

// Runs the configuration download and upload against a simulated instrument line, first as a form
// inside the test process and at the end as the built programs beside a simulator process. The
// helpers put a command line in place, build the form, run the transfer and hand back its exit
// status. The tests then compare that status with the file on disk, the window caption, the boxes
// shown and the lines the simulator received. The command line, the file dialog hook and the stop
// request outlive a form, so the fixture resets them after each test.
class CfgTransfer : public zelm_test::InstrumentFixture {
 protected:
  // The command line was handed over as a pointer to args_, a member of this fixture, and the
  // dialog hook of the cancel test refers to a local of that test. Both are withdrawn here, so
  // that nothing reaches for them once they are gone.
  void TearDown() override {
    library::set_command_line_for_test(nullptr);
    platform::set_file_dialog_hook(nullptr);
    zlink::clear_stop_request();
    InstrumentFixture::TearDown();
  }
  // The list lives in args_ rather than in a local because its address is handed over. The caption
  // is copied while the form still exists; when the transfer throws, as after Abort, caption_
  // keeps its former value.
  int run_with(Direction direction, const std::string& command_line) {
    args_ = {command_line};
    // An empty command line means no argument at all, not one argument that is empty.
    if (command_line.empty()) args_.clear();
    library::set_command_line_for_test(&args_);
    frm_zelm w(direction);
    int status = w.run_transfer();
    caption_ = w.windowTitle().toStdString();
    return status;
  }
  // Runs the transfer and presses Stop once the host has sent `line_sent`,
  // whose reply comes late; the stop's box is expected. The exit status.
  int run_and_stop(Direction direction, const std::string& file, const std::string& line_sent,
                   bool by_close_box = false) {
    // substr(1) drops the unit letter, so "AHL2" sets the fault on key HL2 of unit A; line_sent
    // must therefore begin with A. The 3000 ms delay keeps the transfer waiting long enough for
    // the 5 ms watcher to act during the wait.
    line.add_fault(sim::Fault(sim::FaultKind::delay).for_unit('A').for_key(line_sent.substr(1)).with_ms(3000));
    ScriptedBoxes boxes;
    boxes.answer("User interrupted transfer!:\rConfiguration file:" + file, platform::kOk);
    args_ = {file};
    library::set_command_line_for_test(&args_);
    frm_zelm w(direction);
    // Declared after the form, so it is destroyed before the form that its handler refers to. It
    // can fire only while run_transfer lets Qt handle events, which is what puts the stop in the
    // middle of a transfer.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (received_count(line_sent) > 0) {
        // Stopped before the click, so that a later tick cannot stop the transfer a second time.
        watcher.stop();
        if (by_close_box)
          w.close();
        else
          w.btn_stop->click();
      }
    });
    watcher.start(5);
    int status = w.run_transfer();
    // Nothing pending means the expected box did appear; the loop below compares the whole text of
    // every box, so a further box with other words fails too.
    EXPECT_EQ(boxes.pending(), 0u);
    for (const platform::BoxRequest& shown : boxes.shown())
      EXPECT_EQ(shown.text, "User interrupted transfer!:\rConfiguration file:" + file);
    return status;
  }
  // Counts whole lines, not beginnings: "AHL260" does not count as "AHL2".
  int received_count(const std::string& text) const {
    std::vector<std::string> r = received();
    return static_cast<int>(std::count(r.begin(), r.end(), text));
  }

  std::vector<std::string> args_;
  std::string caption_;
};

TEST_F(CfgTransfer, DownloadThenUploadToASecondUnitCopiesEveryParameter) {
  sim::Unit& first = line.unit('A');
  sim::Unit& second = line.add_unit('B');
  // Values are changed on the first unit so that the comparison at the end has something to carry
  // over; two units with the same settings could match without any upload.
  ASSERT_TRUE(first.set_param("HL2", "123.5"));
  ASSERT_TRUE(first.set_param("UN3", "kN"));
  ASSERT_TRUE(first.set_param("SP`", "1234"));
  const std::string file = path("unit a.zelm");
  EXPECT_EQ(run_with(Direction::download, file), kTransferDone);
  EXPECT_EQ(caption_, "Zelm => " + file);
  EXPECT_NE(read_file(file).find("HL2\t123.5\r\n"), std::string::npos);
  // Sends the upload to the second unit. The file holds keys without a unit letter, so the same
  // text serves both, and the last line becomes "BRSA".
  ASSERT_TRUE(zlink::set_unit_id("B"));
  EXPECT_EQ(run_with(Direction::upload, file), kTransferDone);
  EXPECT_EQ(caption_, file + " => Zelm");
  EXPECT_EQ(second.params(), first.params());
  EXPECT_EQ(received().back(), "BRSA");
}

// A stop while channel 2 is read: the lines read so far, then only the title
// lines of channel 3; the box with its bare CR; nothing more is sent.
TEST_F(CfgTransfer, StopInChannelTwoKeepsWhatWasReadAndEndsWithTheTitles) {
  const std::string file = path("stopped.zelm");
  EXPECT_EQ(run_and_stop(Direction::download, file, "AHL2"), kTransferFailed);
  EXPECT_EQ(received().back(), "AHL2");
  EXPECT_EQ(received_count("AHL2"), 1) << "no retry after a stop";
  std::vector<std::string> lines = text_lines(read_file(file));
  auto channel2 = std::find(lines.begin(), lines.end(), "######## Channel #2 Settings #######");
  ASSERT_NE(channel2, lines.end());
  // The six lines are the title of channel 2, one line after it, FS2, and the three title lines of
  // channel 3. HL2 has no line, because its reply was still awaited at the stop. The assertion
  // also guards the fixed positions used below.
  ASSERT_EQ(lines.end() - channel2, 6);
  EXPECT_EQ(channel2[2].substr(0, 4), "FS2\t");
  EXPECT_EQ(std::vector<std::string>(channel2 + 3, lines.end()),
            (std::vector<std::string>{"#", "######## Channel #3 Settings #######", "#"}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "######## Channel #1 Settings #######"), lines.end());
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("@B1\t", 0) == 0; }));
}

TEST_F(CfgTransfer, StopInAnUploadSendsNoRsa) {
  const std::string file = path("up.zelm");
  write_file(file, "HL1\t50\r\nHL2\t60\r\nHL3\t70\r\n");
  // A line goes out as unit, key and value run together: HL2 with 60 is "AHL260". The stop thus
  // falls on the second of the three lines.
  EXPECT_EQ(run_and_stop(Direction::upload, file, "AHL260"), kTransferFailed);
  EXPECT_EQ(received_count("ARSA"), 0);
  EXPECT_EQ(received_count("AHL370"), 0);
  // The line accepted before the stop stays in the instrument; a stop does not take it back.
  EXPECT_EQ(line.unit('A').param("HL1"), "50");
}

TEST_F(CfgTransfer, TheCloseBoxStopsLikeTheButton) {
  const std::string file = path("closed.zelm");
  // CC1B is asked for but its reply comes late, so the file ends up with CC1A and without CC1B.
  EXPECT_EQ(run_and_stop(Direction::download, file, "ACC1B", true), kTransferFailed);
  EXPECT_EQ(received().back(), "ACC1B");
  EXPECT_NE(read_file(file).find("CC1A\t"), std::string::npos);
  EXPECT_EQ(read_file(file).find("CC1B\t"), std::string::npos);
}

// Failures that the upload reports as its result: each is shown once and
// ends with status 1.
TEST_F(CfgTransfer, UploadFailuresAreShownAndEndWithOne) {
  struct Case {
    const char* name;
    std::string content;  // "" for no file at all
    std::function<void(ScriptedBoxes&, sim::Instrument&)> script;
  } cases[] = {
      {"a line answered !V", "FS1\tabc\r\n",
       [](ScriptedBoxes& b, sim::Instrument&) {
         // Two boxes come in turn: the link's own, where Ignore lets the upload go on to its
         // result, and then the upload's report of that result.
         b.answer("Zelm Error:\"!V\" in response to \"AFS1abc\"", platform::kIgnore)
             .answer("Zelm Error:\"!V\" in response to \"AFS1abc\":\rConfiguration file:", platform::kOk);
       }},
      {"module types that do not match", "# ID:\"A\"  COM1:38400,n,8,1  Model Z32A v7.5  RONK,RONK,CALC\r\nHL1\t5\r\n",
       [](ScriptedBoxes& b, sim::Instrument&) { b.answer("do not match the channels", platform::kOk); }},
      {"an unreadable file", "",
       [](ScriptedBoxes& b, sim::Instrument&) {
         // No file is written for this case, so opening fails; Cancel declines the retry and the
         // upload reports the failure.
         b.answer("Retry opening?", platform::kCancel).answer("Error uploading \"", platform::kOk);
       }},
      {"Cancel after a refused RSA", "HL1\t5\r\n",
       [](ScriptedBoxes& b, sim::Instrument& l) {
         // The HL1 line itself is accepted. Only the closing RSA gets "NO" where "OK" is expected.
         l.add_fault(sim::Fault(sim::FaultKind::error).for_unit('A').for_key("RSA").with_text("NO"));
         b.answer("Sent    :RSA\r\nExpected:\"OK\"\r\nReceived:\"NO\"", platform::kCancel)
             .answer("Error sending \"RSA\" to Zelm series", platform::kOk);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new name for each case, so that a file left by an earlier case cannot be found by the one
    // that needs a missing file.
    const std::string file = path("case" + std::to_string(n++) + ".zelm");
    if (!c.content.empty()) write_file(file, c.content);
    ScriptedBoxes boxes;
    c.script(boxes, line);
    EXPECT_EQ(run_with(Direction::upload, file), kTransferFailed);
    EXPECT_EQ(boxes.pending(), 0u);
    // The line is shared by the cases, so a fault left on it would also strike the next one.
    line.clear_faults();
  }
}

TEST_F(CfgTransfer, CancelledFileDialogOpensNoPort) {
  std::vector<platform::FileDialogRequest> seen;
  platform::set_file_dialog_hook([&](const platform::FileDialogRequest& r) {
    seen.push_back(r);
    // An empty path stands for a dialog that was cancelled.
    return std::string();
  });
  EXPECT_EQ(run_with(Direction::download, ""), kNoFileChosen);
  EXPECT_EQ(run_with(Direction::upload, ""), kNoFileChosen);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].save);
  EXPECT_EQ(seen[0].title, "Download configuration from Zelm Series");
  EXPECT_FALSE(seen[1].save);
  EXPECT_EQ(seen[1].title, "Upload file to Zelm Series");
  EXPECT_NE(seen[1].filter.find("*.zelm"), std::string::npos);
  EXPECT_TRUE(received().empty());
  EXPECT_FALSE(zlink::link_serial_port().PortOpen());
}

TEST_F(CfgTransfer, AQuotedPathIsShownQuotedAndOpenedWithout) {
  const std::string file = path("quoted.zelm");
  EXPECT_EQ(run_with(Direction::download, "\"" + file + "\""), kTransferDone);
  EXPECT_EQ(caption_, "Zelm => \"" + file + "\"");
  EXPECT_NE(read_file(file).find("######## Channel #3 Settings #######"), std::string::npos);
}

TEST_F(CfgTransfer, AbortInTheFailureBoxEndsWithOne) {
  ASSERT_TRUE(zlink::set_baud("115200"));  // shorter waits for the silent unit
  line.add_fault(sim::Fault(sim::FaultKind::silent).for_unit('A').for_key("SS"));
  // Without the trap, Abort would end the whole test program. With it, end_program throws through
  // run_with, and the form is destroyed on the way out.
  zelm_test::EndProgramTrap trap;
  ScriptedBoxes boxes;
  boxes.answer("Time-Out Error", platform::kAbort);
  testing::internal::CaptureStderr();
  try {
    run_with(Direction::download, path("aborted.zelm"));
    ADD_FAILURE() << "the program went on after Abort";
  } catch (const zelm_test::ProgramEnded& e) {
    EXPECT_EQ(e.code, 1);
  }
  // The box's text reaches standard error before the program ends.
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("Model Zelm Error: Time-Out Error: Message: \"ASS\""), std::string::npos) << errors;
}

TEST_F(CfgTransfer, AFailedDownloadLeavesTheEarlierFile) {
  const std::string file = path("good.zelm");
  write_file(file, "the earlier file\r\n");
  ASSERT_TRUE(zlink::set_baud("115200"));
  // FS2 belongs to channel 2, so the download fails after part of the text has been read, when a
  // file written in place would already have lost its earlier content.
  line.add_fault(sim::Fault(sim::FaultKind::silent).for_unit('A').for_key("FS2"));
  ScriptedBoxes boxes;
  boxes.answer("Time-Out Error", platform::kIgnore).answer("The earlier file was kept unchanged.", platform::kOk);
  EXPECT_EQ(run_with(Direction::download, file), kTransferFailed);
  EXPECT_EQ(read_file(file), "the earlier file\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root()), std::filesystem::directory_iterator()), 4)
      << "home, config, tmp and the file: no partial text left beside it";
}

// The built programs: a download to a file, then its upload, against
// zelmsim; both end by themselves with 0.
TEST_F(CfgTransfer, BuiltProgramsDownloadAndUpload) {
  zelm_test::SimulatorProcess sim(root());
  ASSERT_FALSE(sim.device().empty());
  const std::string file = path("whole.zelm");
  zelm_test::ToolResult pull = zelm_test::run_tool(CFGPULL_EXE, {file}, root(), sim.device(), root());
  EXPECT_EQ(pull.status, 0) << pull.standard_error;
  std::vector<std::string> lines = text_lines(read_file(file));
  ASSERT_GT(lines.size(), 100u);
  EXPECT_EQ(lines.back(), "@B3\t410000000000000000000000");
  zelm_test::ToolResult push = zelm_test::run_tool(CFGPUSH_EXE, {file}, root(), sim.device(), root());
  EXPECT_EQ(push.status, 0) << push.standard_error;
  // finish() is called after both programs have ended, so the trace holds the lines of the
  // download and the upload together, and its last line is the upload's.
  std::vector<std::string> sent = zelm_test::trace_received(sim.finish());
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), "ARSA");
  EXPECT_NE(std::find(sent.begin(), sent.end(), "AHL19000"), sent.end());
}

// The built programs as a script runs them, with nobody at the screen: the
// link's failure box writes its text to standard error and gives up (Abort),
// so each failure ends the run at once with 1 and says why.
TEST_F(CfgTransfer, BuiltProgramsEndEachFailureWithOneAndItsText) {
  const std::string file = path("whole.zelm");
  {
    // Makes a real configuration file for the refused upload below. The block ends this simulator
    // before the cases start their own.
    zelm_test::SimulatorProcess sim(root());
    ASSERT_EQ(zelm_test::run_tool(CFGPULL_EXE, {file}, root(), sim.device(), root()).status, 0);
  }
  write_file(path("earlier.zelm"), "the earlier file\r\n");
  struct Case {
    const char* what;
    const char* exe;
    std::string file;
    std::vector<std::string> sim_args;
    int status;
    std::string error;
    bool no_port = false;  // COM1 leads nowhere
  } cases[] = {
      {"a silent key", CFGPULL_EXE, path("earlier.zelm"), {"--fault", "silent,key=FS2"}, 1,
       "Model Zelm Error: Time-Out Error: Message: \"AFS2\""},
      {"a refused line", CFGPUSH_EXE, file, {"--fault", "error,key=HL1"}, 1,
       "Model Zelm Error: Zelm Error:\"!E\" in response to \"AHL19000\""},
      {"no file named", CFGPULL_EXE, "", {}, 2, ""},
      {"no instrument", CFGPULL_EXE, path("earlier.zelm"), {}, 1,
       "Error opening COM1:Invalid port number\n\nChange the Port number to a valid COM port number\n"
       "No Model Zelm series instrument reached on COM1",
       true},
  };
  for (const Case& c : cases) {
    // A simulator for each case keeps its faults and its trace apart from the others.
    zelm_test::SimulatorProcess sim(root(), c.sim_args);
    ASSERT_FALSE(sim.device().empty());
    std::vector<std::string> args;
    if (!c.file.empty()) args.push_back(c.file);
    // The simulator runs even when the program is pointed at a device that does not exist, so the
    // trace can be checked in the same way.
    const std::string device = c.no_port ? path("no-such-device") : sim.device();
    zelm_test::ToolResult r = zelm_test::run_tool(c.exe, args, root(), device, root());
    EXPECT_FALSE(r.timed_out) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.standard_error;
    EXPECT_NE(r.standard_error.find(c.error), std::string::npos) << c.what << ": " << r.standard_error;
    const std::vector<std::string> sent = zelm_test::trace_received(sim.finish());
    // A failed upload must not finish with RSA, and the downloads here send none either.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ARSA"), 0) << c.what;
  }
  // Checked after the loop because two cases, the silent key and the missing instrument, download
  // to this same file.
  EXPECT_EQ(read_file(path("earlier.zelm")), "the earlier file\r\n");
}

}  // namespace
}  // namespace tools::cfgpull
