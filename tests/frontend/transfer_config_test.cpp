// The configuration transfer window and the hand-over to the lister, from
// the File menu, against the simulator.

#include "frontend/frm_filezelm.h"
#include "platform/boxes.h"
#include "sim/fault.h"
#include "tests/frontend/menus_fixture.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"

namespace {

using Wire = std::vector<std::string>;
using zelm_test::read_file;

// Runs the File menu of a started main window with file dialogs answered from a queue. A test
// queues its answers with answer_dialog before it clicks, then inspects dialogs_ for the requests
// made. A dialog that finds the queue empty fails the test and gets an empty name, which the code
// under test takes as a cancel, so the click still returns.
class Transfer : public zelm_test::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    start();
    dialogs_ = std::make_shared<std::vector<platform::FileDialogRequest>>();
    // The hook holds its own shares of both lists, not the fixture, so they live as long as the
    // hook does.
    auto shown = dialogs_;
    auto answers = answers_;
    platform::set_file_dialog_hook([shown, answers](const platform::FileDialogRequest& r) {
      shown->push_back(r);
      if (answers->empty()) {
        ADD_FAILURE() << "unexpected file dialog " << r.title;
        return std::string();
      }
      std::string a = answers->front();
      answers->erase(answers->begin());
      return a;
    });
  }
  // Answers are used up in the order they were queued, one for each dialog.
  void answer_dialog(const std::string& file) { answers_->push_back(file); }
  // Matches a whole line of the wire; a command that is only part of a longer line does not count.
  bool sent(const Wire& wire, const std::string& command) {
    return std::find(wire.begin(), wire.end(), command) != wire.end();
  }
  std::shared_ptr<std::vector<platform::FileDialogRequest>> dialogs_;
  std::shared_ptr<std::vector<std::string>> answers_ = std::make_shared<std::vector<std::string>>();
};

TEST_F(Transfer, SaveAsksOnlyWithoutACurrentFile) {
  const std::string file = path("cfg") + "/saved.zelm";
  answer_dialog(file);
  dialogs::config_modified = true;
  w->file_menu_clicked(1);  // "Sa&ve": no current file yet
  // An assertion, not an expectation: the lines below index the first request and must not run on
  // an empty list.
  ASSERT_EQ(dialogs_->size(), 1u);
  EXPECT_TRUE((*dialogs_)[0].save);
  EXPECT_EQ((*dialogs_)[0].title, "Save Model Zelm configuration");
  EXPECT_NE((*dialogs_)[0].filter.find("*.zelm"), std::string::npos);
  EXPECT_EQ((*dialogs_)[0].initial_dir, path("cfg"));
  EXPECT_NE(read_file(file).find("HL1\t9000"), std::string::npos);
  EXPECT_NE(read_file(file).find("#REG"), std::string::npos);
  EXPECT_EQ(dialogs::current_config_file, file);
  EXPECT_FALSE(dialogs::config_modified);

  // A new value in the simulated unit shows that the second save reads the unit again: writing out
  // what the first save read would leave 9000 in the file.
  line.unit('A').set_param("HL1", "1234");
  w->file_menu_clicked(1);  // now without a dialog
  EXPECT_EQ(dialogs_->size(), 1u);
  EXPECT_NE(read_file(file).find("HL1\t1234"), std::string::npos);
  EXPECT_TRUE(w->polling);
  EXPECT_TRUE(w->isVisible());
}

TEST_F(Transfer, OpenThenCancelTransfersNothingButReloadsTheWindow) {
  // A current file is set beforehand so that the cancel can be seen to leave it alone; with none
  // set, a wrongly cleared name would go unnoticed.
  dialogs::current_config_file = path("cfg") + "/kept.zelm";
  answer_dialog("");
  w->file_menu_clicked(0);
  ASSERT_EQ(dialogs_->size(), 1u);
  EXPECT_FALSE((*dialogs_)[0].save);
  EXPECT_EQ((*dialogs_)[0].title, "Program the Model Zelm");
  const Wire sent_lines = wire();
  EXPECT_FALSE(sent(sent_lines, "ARSA"));
  EXPECT_TRUE(sent(sent_lines, "ATY1"));  // the channels refreshed after the window closed
  EXPECT_EQ(dialogs::current_config_file, path("cfg") + "/kept.zelm");
}

TEST_F(Transfer, MismatchedModulesAreToldTheSettingsImportedAndTheFileNotCurrent) {
  const std::string file = path("cfg") + "/other.zelm";
  zelm_test::write_file(file,
                        "# ID:\"A\"  COM1:38400,n,8,1  Model Z32A v7.5  PEXO,PEXO,PEXO\r\nHL1\t150\r\n"
                        "#REG\tGraphing Settings\tLabel\tfrom the file\r\n");
  answer_dialog(file);
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("do not match", platform::kOk);
  zelm_test::ScriptedMessages messages;
  messages.answer("", 0);
  // Starts false, so the true expected below must come from the transfer itself.
  dialogs::config_modified = false;
  w->file_menu_clicked(0);
  EXPECT_EQ(messages.pending(), 0u);
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "Label", ""), "from the file");
  EXPECT_EQ(w->txt_label->text().toStdString(), "from the file");  // the graph settings reloaded
  // The settings above were imported although the modules differ, but the unit does not hold this
  // file's configuration: no file becomes current and the configuration counts as modified.
  EXPECT_EQ(dialogs::current_config_file, "");
  EXPECT_TRUE(dialogs::config_modified);
  EXPECT_EQ(library::get_setting("Ostrel", "Directories", "Configuration Directory", ""), path("cfg"));
}

TEST_F(Transfer, ALinkFailureMidwayIsShownWithTheFileAndKeepsItFromBecomingCurrent) {
  const std::string file = path("cfg") + "/broken.zelm";
  answer_dialog(file);
  // The fault strikes at one parameter of one unit, so the transfer has already begun when the
  // link goes silent.
  line.add_fault(sim::Fault(sim::FaultKind::silent).for_unit('A').for_key("LL1").times(3));
  zelm_test::ScriptedBoxes boxes;
  // Two boxes are expected: the link's own time-out, answered with Ignore, and then the one that
  // names the file. Ignoring the first does not make the transfer count as a success.
  boxes.answer("Time-Out", platform::kIgnore).answer("Configuration file " + file, platform::kOk);
  w->file_menu_clicked(2);  // "Save As"
  EXPECT_EQ(boxes.pending(), 0u);
  // The style is a set of bits; the mask picks out the icon whatever buttons are combined with it.
  EXPECT_EQ(boxes.shown().back().style & platform::kIconExclamation, platform::kIconExclamation);
  EXPECT_EQ(dialogs::current_config_file, "");
  EXPECT_TRUE(w->polling);
}

TEST_F(Transfer, HandOverDownloadsCurrentZelmAndStartsTheListerWithThePathWhole) {
  // The space in the folder's name is the point of the test: a path split at spaces would reach
  // the lister as two arguments, and the comparison with a single argument would fail.
  std::filesystem::create_directories(path("my data"));
  library::save_setting("Ostrel", "Directories", "Data Directory", path("my data"));
  std::string program;
  std::vector<std::string> args;
  bool disabled_while_waiting = false;
  platform::set_process_hook([&](const std::string& p, const std::vector<std::string>& a) {
    program = p;
    args = a;
    // Sampled inside the hook, while the lister would be running; by the time the menu call
    // returns the window is enabled again.
    disabled_while_waiting = !w->isEnabled();
    return platform::ProcessResult{true, "", 0};
  });
  dialogs::config_modified = true;
  w->file_menu_clicked(3);  // "Cfglist.exe"
  const std::string current = path("my data") + "/current.zelm";
  EXPECT_EQ(program, platform::program_folder() + "/cfglist");
  EXPECT_EQ(args, (std::vector<std::string>{current}));
  EXPECT_TRUE(disabled_while_waiting);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_NE(read_file(current).find("HL1\t"), std::string::npos);
  EXPECT_EQ(dialogs::current_config_file, current);
  EXPECT_FALSE(dialogs::config_modified);
  // The path comes from the data directory setting, so nothing is asked, even with no current
  // file.
  EXPECT_TRUE(dialogs_->empty());
}

TEST_F(Transfer, TheWindowShowsTheDirectionAndItsFile) {
  ostrel::frm_filezelm window;
  window.set_data(path("cfg") + "/x.zelm", false);
  std::string caption, label;
  // show_modal returns only when the window has closed, so its texts have to be read from within
  // its event loop. The timer does that, and the last values seen while the window was visible
  // remain for the checks.
  QTimer probe;
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    // Ticks before the window is shown or titled are passed over, so they cannot store empty
    // texts.
    if (window.isVisible() && !window.windowTitle().isEmpty()) {
      caption = window.windowTitle().toStdString();
      label = window.lb_main->text().toStdString();
    }
  });
  probe.start();
  window.show_modal();
  EXPECT_EQ(caption, "Downloading Configuration");
  EXPECT_EQ(label, "Zelm => " + path("cfg") + "/x.zelm");
  EXPECT_TRUE(window.outcome().ran);
  EXPECT_FALSE(window.outcome().failed);
}

}  // namespace
