// The main front end end to end: the real main window and its acquisition
// loop against the simulator, driven through its menus and buttons; the
// built program against zelmsim with a configuration file; and the print
// path through the built lister.

#include <QProcess>
#include <QStandardPaths>
#include <sstream>

#include "dialogs/frm_chn.h"
#include "platform/end_program.h"
#include "tests/frontend/menus_fixture.h"
#include "tests/support/child_program.h"
#include "tests/support/scripted_messages.h"

namespace {

using Wire = std::vector<std::string>;
using zelm_test::read_file;
using zelm_test::when_shown;

// A step of a scripted run: it acts once `ready` holds (nullptr: at once).
struct Step {
  // Steps may capture a test's locals by reference, so those locals have to outlive the event loop
  // that runs the steps.
  std::function<bool()> ready;
  std::function<void()> act;
};

// Runs the steps in order from the event loop, each as soon as it is ready
// (checked every 20 ms) or, should it never be, after 20 s, so that the
// machine's speed decides nothing.
void run_steps(std::shared_ptr<std::vector<Step>> steps, size_t i, int waited_ms = 0) {
  if (i >= steps->size()) return;
  // The callback copies the shared pointer, which keeps the steps alive after this call has
  // returned. Each call only sets a timer and returns, so the chain does not nest on the stack
  // however many checks it takes.
  QTimer::singleShot(20, qApp, [steps, i, waited_ms] {
    const Step& step = (*steps)[i];
    // The wait is counted in checks, not read from a clock: 1000 checks of 20 ms make the limit. A
    // step that times out still acts, so a stuck run reaches its last step and fails in the
    // expectations instead of hanging.
    if (step.ready && !step.ready() && waited_ms < 20000) {
      run_steps(steps, i, waited_ms + 20);
      return;
    }
    // The next step is scheduled after this one returns, so an action that runs its own event
    // loop, such as a modal dialog, is not overtaken.
    step.act();
    run_steps(steps, i + 1);
  });
}

// Whole commands are compared: "AHL1", the query, does not count "AHL19000", which sets a value.
size_t count_of(const Wire& wire, const std::string& command) {
  return static_cast<size_t>(std::count(wire.begin(), wire.end(), command));
}

// A data row is one that begins with a digit, which leaves out the "#" and quoted header lines.
size_t data_rows(const std::string& csv) {
  size_t rows = 0;
  std::istringstream in(read_file(csv));
  for (std::string row; std::getline(in, row);)
    if (!row.empty() && std::isdigit(static_cast<unsigned char>(row[0]))) ++rows;
  return rows;
}

class EndToEnd : public zelm_test::MainWindowFixture {};

TEST_F(EndToEnd, TheRunningWindowRecordsEditsTransfersAndShutsDown) {
  start();
  w->show();
  const std::string config = path("cfg") + "/round trip.zelm";
  // One answer serves both dialogs: "Save As" writes this file and "&Open" then reads it back.
  platform::set_file_dialog_hook([&](const platform::FileDialogRequest&) { return config; });
  std::string recording;
  Wire edit_wire, download_wire, upload_wire;
  size_t polls_before_edit = 0, polls_after_edit = 0;
  auto steps = std::make_shared<std::vector<Step>>();
  // Counts the polls since the trace was last cleared, so a step that waits for new polls depends
  // on the step before it clearing the trace.
  const auto polls = [&] { return count_of(received(), "AEC0"); };
  *steps = {
      {[&] { return polls() > 3; },
       [&] {
         polls_before_edit = polls();
         w->btn_save->click();  // a continuous recording starts
         // Taken while the recording runs, because stopping it opens a new file and changes
         // csv_path.
         recording = w->csv_path;
       }},
      {[&] { return data_rows(recording) > 0; }, [&] { w->btn_save->click(); }},  // and stops
      {nullptr,
       [&] {
         line.clear_trace();
         // Arranged before the menu is triggered, since the trace is read as soon as the trigger
         // returns and the dialog must be closed by then.
         when_shown<dialogs::frm_chn>([](dialogs::frm_chn* d) { d->btn_exit->click(); });
         w->mn_edit[0]->trigger();  // "CH1 Settings..."
         edit_wire = received();
         line.clear_trace();
       }},
      {[&] { return polls() > 0; },
       [&] {
         polls_after_edit = polls();
         line.clear_trace();
         w->mn_file[2]->trigger();  // "Save As"
         download_wire = received();
         // Changes the limit in the simulated unit behind the program's back, so that the 9000
         // expected at the end can come only from the uploaded file.
         line.unit('A').set_param("HL1", "4321");
         line.clear_trace();
         w->mn_file[0]->trigger();  // "&Open"
         upload_wire = received();
       }},
      {nullptr, [&] { w->quit_requested = true; }},
  };
  // Nothing acts yet: the steps run from the events that the acquisition loop handles, and the
  // last one sets the flag that ends it.
  run_steps(steps, 0);
  w->acquisition_loop();

  EXPECT_GT(polls_before_edit, 3u);
  EXPECT_GT(data_rows(recording), 0u);
  ASSERT_GE(edit_wire.size(), 3u);
  EXPECT_EQ(edit_wire[0], "AT0");
  EXPECT_EQ(edit_wire[1], "ATY1");
  for (const char* load : {"AHL1", "ALL1", "AUN1", "AFL1"}) EXPECT_EQ(count_of(edit_wire, load) >= 1, true) << load;
  EXPECT_GT(polls_after_edit, 0u);  // polling resumed
  EXPECT_GT(count_of(download_wire, "AHL1"), 0u);
  EXPECT_EQ(dialogs::current_config_file, config);
  // The upload sends the file back and ends with "RSA".
  const auto rsa = std::find(upload_wire.begin(), upload_wire.end(), "ARSA");
  ASSERT_NE(rsa, upload_wire.end());
  // "AHL19000" is unit A, parameter HL1, value 9000.
  EXPECT_LT(std::find(upload_wire.begin(), upload_wire.end(), "AHL19000"), rsa);
  EXPECT_EQ(line.unit('A').param("HL1"), "9000");

  // The path and the row count are taken before the exit, which deletes the graph file but must
  // leave the recording as it was.
  const std::string graph_file = w->graph.graph_file_path();
  ASSERT_TRUE(std::filesystem::exists(graph_file));
  const size_t rows = data_rows(recording);
  zelm_test::EndProgramTrap trap;
  EXPECT_THROW(w->file_menu_clicked(11), zelm_test::ProgramEnded);  // "E&xit"
  EXPECT_EQ(data_rows(recording), rows);
  EXPECT_TRUE(std::filesystem::exists(recording));
  EXPECT_FALSE(std::filesystem::exists(graph_file));
  EXPECT_FALSE(zlink::is_connected());
}

// The built programs: the main front end and the simulator, each a process.
class Programs : public zelm_test::TempEnv {
 protected:
  QProcessEnvironment environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QEL_NO_NEW_VERSION_CHECK", "1");
    return env;
  }
};

TEST_F(Programs, OstrelProgramsTheConfigurationBeforePollingAndSaves) {
  // The folder has to exist first; start-up replaces an unusable data directory with a fall-back,
  // and the CSV file would land elsewhere.
  std::filesystem::create_directories(path("data"));
  library::save_setting("Ostrel", "Directories", "Data Directory", path("data"));
  library::save_setting("Ostrel", "Directories", "Configuration Directory", path("data"));
  const std::string config = path("data") + "/start.zelm";
  zelm_test::write_file(config, "HL1\t150\r\nLL1\t-150\r\n");

  QProcess sim;
  const std::string trace = path("sim.trace");
  zelm_test::start_child(sim, ZELMSIM_PROGRAM, {"--trace", QString::fromStdString(trace)});
  ASSERT_TRUE(sim.waitForStarted(5000));
  // Output can arrive in pieces, so this waits for a whole line. If the simulator ends or stays
  // silent for 5 s, the loop gives up and an empty name fails below.
  while (!sim.canReadLine() && sim.waitForReadyRead(5000)) {
  }
  const QString device = sim.readLine().trimmed();
  ASSERT_FALSE(device.isEmpty());

  QProcess ostrel;
  QProcessEnvironment env = environment();
  env.insert("ZELM_COM1", device);
  zelm_test::start_child(ostrel, OSTREL_PROGRAM, {"-nologo", "--seconds=3", QString::fromStdString(config)}, env);
  const bool ended = ostrel.waitForFinished(30000);
  // Both processes are stopped before the run is judged, so a failed assertion leaves neither
  // behind and the trace is read after the simulator has ended.
  if (!ended) ostrel.kill();
  sim.closeWriteChannel();
  if (!sim.waitForFinished(5000)) sim.kill();
  ASSERT_TRUE(ended);
  EXPECT_EQ(ostrel.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ostrel.exitCode(), 0) << ostrel.readAllStandardError().toStdString();

  Wire wire;
  std::istringstream in(read_file(trace));
  for (std::string entry; std::getline(in, entry);)
    if (size_t mark = entry.find(" < "); mark != std::string::npos) wire.push_back(entry.substr(mark + 3));
  const auto first_poll = std::find(wire.begin(), wire.end(), "AEC0");
  ASSERT_NE(first_poll, wire.end());
  // Searching this copy alone means that a command sent after polling began counts as not found.
  const Wire before(wire.begin(), first_poll);
  const auto hl = std::find(before.begin(), before.end(), "AHL1150");
  const auto ll = std::find(before.begin(), before.end(), "ALL1-150");
  const auto rsa = std::find(before.begin(), before.end(), "ARSA");
  EXPECT_NE(hl, before.end());
  EXPECT_NE(ll, before.end());
  ASSERT_NE(rsa, before.end());
  EXPECT_LT(hl, rsa);
  EXPECT_LT(ll, rsa);
  EXPECT_GT(data_rows(path("data") + "/Ostrel.0.csv"), 5u);
}

TEST_F(EndToEnd, TheListerPrintsTheHandedOverConfiguration) {
  start();
  const std::string pdf_dir = path("pdf");
  std::filesystem::create_directories(pdf_dir);
  std::string handed;
  // Stands in for the program launch: it checks what would have been started, then runs the built
  // lister with "-p" added.
  platform::set_process_hook([&](const std::string& program, const std::vector<std::string>& args) {
    EXPECT_EQ(program, platform::program_folder() + "/cfglist");
    EXPECT_EQ(args.size(), 1u);
    handed = args.empty() ? "" : args[0];
    // The real lister on the same file, printing (to a PDF) and ending.
    QProcess lister;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZELM_PRINT_PDF_DIR", QString::fromStdString(pdf_dir));
    zelm_test::start_child(lister, CFGLIST_PROGRAM, {"-p", QString::fromStdString(handed)}, env);
    const bool ended = lister.waitForFinished(20000);
    return platform::ProcessResult{ended, "", lister.exitCode()};
  });
  w->file_menu_clicked(3);  // "Cfglist.exe"
  EXPECT_EQ(handed, path("data") + "/current.zelm");
  ASSERT_TRUE(std::filesystem::exists(pdf_dir + "/current.pdf"));
  const QString tool = QStandardPaths::findExecutable("pdftotext");
  ASSERT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is missing";
  QProcess text;
  // The "-" sends the extracted text to standard output, where the test reads it.
  text.start(tool, {QString::fromStdString(pdf_dir + "/current.pdf"), "-"});
  text.waitForFinished(10000);
  const std::string sheet = text.readAllStandardOutput().toStdString();
  EXPECT_NE(sheet.find("Channel 1 - RONK"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(handed), std::string::npos) << sheet;
}

}  // namespace
