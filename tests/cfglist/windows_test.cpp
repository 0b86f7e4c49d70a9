/*
 * Runs the lister's window inside the test process and checks the sheet it shows, the PDFs it
 * writes and the status it ends with. SetUp sends printing to a temporary folder and puts hooks in
 * place of the program's end and the file dialog, both recording into the fixture. A test writes a
 * small configuration file, then start() hands over a command line, opens the window and waits for
 * its timer to stop. TearDown clears the hooks and the shared globals, so that one test's listed
 * file or command line does not reach the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "cfglist/frm_cfglist_init.h"
#include "cfglist/frm_cfglist_io.h"
#include "cfglist/global_variables.h"
#include "library/layout_kit.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "platform/file_dialog.h"
#include "platform/printing.h"
#include "tests/cfglist/sheet_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace cfglist {
namespace {

using cfglist_test::id_line;
using zelm_test::write_file;

const std::string kIdentity = "Model Z32A v7.5";

// The last line gets its CR LF too: {"SS\t0400"} becomes "SS\t0400\r\n".
std::string file_text(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The lister's window started with a command line, in a temporary home with
// its PDFs going to a folder of their own and its end recorded.
class ListerWindow : public zelm_test::TempEnv {
 protected:
  void SetUp() override {
    TempEnv::SetUp();
    pdf_dir_ = path("pdf");
    std::filesystem::create_directories(pdf_dir_);
    ::setenv("ZELM_PRINT_PDF_DIR", pdf_dir_.c_str(), 1);
    // ended_ stays empty until the program ends, so a test can tell a window still open from an
    // end with status 0.
    set_lister_end_hook([this](int status) { ended_ = status; });
    // Each request is kept for the checks and answered with dialog_answer_ as it stands at that
    // moment; an empty answer stands for Cancel.
    platform::set_file_dialog_hook([this](const platform::FileDialogRequest& r) {
      dialogs_.push_back(r);
      return dialog_answer_;
    });
  }
  void TearDown() override {
    // The window is destroyed while its hooks are still set. They are cleared next because they
    // capture this fixture, which is about to go.
    window_.reset();
    platform::set_file_dialog_hook(nullptr);
    set_lister_end_hook(nullptr);
    library::set_command_line_for_test(nullptr);
    set_listed_config_file("");
    set_pattern_count(0);
    ::unsetenv("ZELM_PRINT_PDF_DIR");
    TempEnv::TearDown();
  }

  // Starts the window and waits for its first timer tick (and, with "-p ", its end).
  frm_cfglist_init& start(const std::vector<std::string>& args) {
    library::set_command_line_for_test(&args);
    // emplace destroys a window left by an earlier start() before it builds the new one.
    window_.emplace();
    window_->show_modeless();
    // Up to 200 waits of 5 ms, about a second. A timer still active after that is not reported
    // here; the caller's checks have to notice it.
    for (int i = 0; i < 200 && window_->tmr_timer->isActive(); ++i) QTest::qWait(5);
    return *window_;
  }

  std::string write_config(const std::string& name, const std::vector<std::string>& lines) {
    write_file(path(name), file_text(lines));
    return path(name);
  }

  std::vector<std::string> pdfs() const { return zelm_test::file_names(pdf_dir_); }

  std::string pdf_dir_;
  std::optional<int> ended_;
  std::vector<platform::FileDialogRequest> dialogs_;
  std::string dialog_answer_;
  std::optional<frm_cfglist_init> window_;
};

// The IA1A word is zero here and one sheet is printed. kActiveFile has bits set in SPA and IA1A,
// which brings the logic I/O sheet as a second one.
const std::vector<std::string> kQuietFile = {id_line(kIdentity, "PEXO,RONK,CALC"), "SS\t0400", "IA1A\t0000",
                                             "FS1\t2000", "CF1\t00050000"};
const std::vector<std::string> kActiveFile = {id_line(kIdentity, "PEXO,RONK,CALC"), "SPA\t0001", "IA1A\t1081"};

TEST_F(ListerWindow, APathAloneIsListedAndShown) {
  const std::string file = write_config("quiet.zelm", kQuietFile);
  frm_cfglist_init& w = start({file});
  EXPECT_EQ(listed_config_file(), file);
  EXPECT_EQ(w.lb_filename->text().toStdString(), file);
  EXPECT_EQ(w.lb_cal_header[0]->text().toStdString(), "Channel 1 - PEXO");
  EXPECT_EQ(w.lb_cal_value[1]->text().toStdString(), "2000");
  EXPECT_TRUE(w.mn_file[1]->isEnabled());
  EXPECT_TRUE(w.mn_io->isEnabled());
  EXPECT_FALSE(w.lb_default_io->isHidden());
  EXPECT_FALSE(ended_);
  EXPECT_TRUE(pdfs().empty());
  EXPECT_EQ(pattern_count(), 8);
  EXPECT_EQ(w.mn_file[0]->shortcut(), QKeySequence("Ctrl+N"));
  EXPECT_EQ(w.mn_file[1]->shortcut(), QKeySequence("Ctrl+P"));
  EXPECT_TRUE(w.mn_file[2]->isSeparator());
  EXPECT_EQ(w.mn_file[3]->shortcut(), QKeySequence("Ctrl+X"));
  // Closing the window from its frame ends the program as "Exit" does.
  w.close();
  EXPECT_EQ(ended_, 0);
  EXPECT_FALSE(w.isVisible());
}

// The print switch is exactly "-p " at the start of the command line.
TEST_F(ListerWindow, CommandLinesOfTheLister) {
  const std::string file = write_config("quiet.zelm", kQuietFile);
  // The arguments are joined with a space before the switch is looked for. A path glued to "-p", a
  // capital "-P" and a quoted path therefore each count as one file name, which cannot be read and
  // brings up a box instead of a print.
  struct Case {
    std::vector<std::string> args;
    std::string listed;
    bool ends;
  } cases[] = {
      {{"-p", file}, file, true},
      {{"-p" + file}, "-p" + file, false},
      {{"-P", file}, "-P " + file, false},
      {{"\"" + file + "\""}, "\"" + file + "\"", false},
  };
  for (const Case& c : cases) {
    zelm_test::ScriptedBoxes boxes;
    if (!c.ends) boxes.answer("Unable to read", platform::kOk);
    // ended_ belongs to the fixture and not to the window, so the status of the case before must
    // be cleared.
    ended_.reset();
    start(c.args);
    EXPECT_EQ(listed_config_file(), c.listed) << c.args[0];
    EXPECT_EQ(ended_.has_value(), c.ends) << c.args[0];
    EXPECT_EQ(boxes.pending(), 0u) << c.args[0];
    window_.reset();
  }
  // One PDF after four starts: the three other command lines printed nothing.
  EXPECT_EQ(pdfs(), (std::vector<std::string>{"quiet.pdf"}));
}

// The empty second argument matters: joined with a space it yields exactly "-p " with no file
// behind it. dialog_answer_ is still empty, so the dialog counts as cancelled, yet the run prints
// under the fallback name and ends with 0.
TEST_F(ListerWindow, PrintSwitchWithoutAFilePrintsTheEmptySheetAfterCancel) {
  frm_cfglist_init& w = start({"-p", ""});
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].title, "Get Zelm configuration");
  EXPECT_NE(dialogs_[0].filter.find("*.zelm"), std::string::npos);
  EXPECT_EQ(listed_config_file(), "");
  EXPECT_FALSE(w.mn_file[1]->isEnabled());
  EXPECT_EQ(ended_, 0);
  EXPECT_EQ(pdfs(), (std::vector<std::string>{"cfglist.pdf"}));
  // The default comes back, which shows that a cancelled dialog stored no folder.
  EXPECT_EQ(library::get_setting("Ostrel", "Directories", "Configuration Directory", "none"), "none");
}

TEST_F(ListerWindow, ActiveLogicIoPrintsASecondSheet) {
  const std::string file = write_config("current.zelm", kActiveFile);
  start({"-p", file});
  EXPECT_EQ(ended_, 0);
  EXPECT_EQ(pdfs(), (std::vector<std::string>{"current-io.pdf", "current.pdf"}));
  EXPECT_FALSE(printing_io_sheet());
}

TEST_F(ListerWindow, AFailedPrintEndsWithStatusOne) {
  const std::string file = write_config("current.zelm", kActiveFile);
  ::setenv("ZELM_PRINT_PDF_DIR", path("no-such-folder").c_str(), 1);
  platform::set_print_to_pdf(path("no-such-folder/x.pdf"));  // the printer cannot write
  zelm_test::ScriptedBoxes boxes;
  start({"-p", file});
  // TearDown does not reset this override, so it is dropped here before the check can fail.
  platform::set_print_to_pdf("");
  EXPECT_EQ(ended_, 1);
}

TEST_F(ListerWindow, NewConfigurationRemembersTheFolderOnlyAfterAChoice) {
  const std::string file = write_config("quiet.zelm", kQuietFile);
  frm_cfglist_init& w = start({file});
  // Kept for comparison: a cancelled choice blanks the file name and the values but leaves the
  // version label as it was.
  const std::string version = w.lb_version->text().toStdString();
  dialog_answer_ = "";
  w.mn_file[0]->trigger();
  EXPECT_EQ(listed_config_file(), "");
  EXPECT_EQ(w.lb_filename->text().toStdString(), "");
  EXPECT_FALSE(w.mn_file[1]->isEnabled());
  EXPECT_FALSE(w.mn_io->isEnabled());
  EXPECT_EQ(w.lb_cal_value[1]->text().toStdString(), "");
  EXPECT_EQ(w.lb_version->text().toStdString(), version);
  EXPECT_EQ(library::get_setting("Ostrel", "Directories", "Configuration Directory", "none"), "none");

  dialog_answer_ = file;
  w.mn_file[0]->trigger();
  EXPECT_EQ(listed_config_file(), file);
  EXPECT_EQ(library::get_setting("Ostrel", "Directories", "Configuration Directory", ""), root());
  dialog_answer_ = "";
  w.mn_file[0]->trigger();
  // Starting with a file asked nothing, so the three requests come from the three menu triggers.
  // The third opens in the folder that the second one stored.
  ASSERT_EQ(dialogs_.size(), 3u);
  EXPECT_EQ(dialogs_[2].initial_dir, root());
}

TEST_F(ListerWindow, DamagedLinesGiveOneBoxOrAnErrorLine) {
  const std::string file =
      write_config("damaged.zelm", {id_line(kIdentity, "RONK,RONK,RONK"), "LL1\t5", "IA1Z\t0001", "LL9\t1"});
  {
    zelm_test::ScriptedBoxes boxes;
    boxes.answer("2 lines passed over; the first is line 3:\r\nIA1Z 0001", platform::kOk);
    start({file});
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find(file), std::string::npos);
  }
  window_.reset();
  // No answer is scripted: with "-p" the same text goes to standard error with plain line feeds,
  // and passed-over lines still end the run with 0.
  zelm_test::ScriptedBoxes none;
  testing::internal::CaptureStderr();
  start({"-p", file});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("2 lines passed over; the first is line 3:\nIA1Z 0001"), std::string::npos) << err;
  EXPECT_EQ(ended_, 0);
  EXPECT_EQ(pdfs(), (std::vector<std::string>{"damaged.pdf"}));
}

// Unlike passed-over lines, a file that cannot be read leaves even the version label blank, and
// with "-p" it ends the run with 1.
TEST_F(ListerWindow, AnUnreadableFileLeavesTheSheetEmpty) {
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("Unable to read \"" + path("missing.zelm") + "\"\r\nNo such file", platform::kOk);
  frm_cfglist_init& w = start({path("missing.zelm")});
  EXPECT_EQ(boxes.pending(), 0u);
  EXPECT_EQ(w.lb_version->text().toStdString(), "");
  for (QLabel* l : w.lb_chn_value) EXPECT_EQ(l->text().toStdString(), "");
  window_.reset();
  testing::internal::CaptureStderr();
  start({"-p", path("missing.zelm")});
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to read"), std::string::npos);
  EXPECT_EQ(ended_, 1);
}

// The logic I/O sheet for viewing: it stays until closed.
TEST_F(ListerWindow, LogicIoMenuShowsTheSheetForViewing) {
  const std::string file = write_config("current.zelm", kActiveFile);
  frm_cfglist_init& w = start({file});
  // The menu trigger below returns only when the I/O sheet is closed. The checks are therefore
  // queued first and run while the sheet is open; its close() lets the trigger return.
  QTimer::singleShot(300, [&] {
    frm_cfglist_io* io = frm_cfglist_io::current();
    ASSERT_NE(io, nullptr);
    EXPECT_TRUE(io->isVisible());
    EXPECT_EQ(io->lb_ia_value[0]->text().toStdString(), "1---");
    EXPECT_EQ(io->lb_sp_value[1]->text().toStdString(), "1-----");
    EXPECT_EQ(io->windowTitle().toStdString(), " I/O ");
    io->close();
  });
  w.mn_io->trigger();
  EXPECT_EQ(frm_cfglist_io::current(), nullptr);
  EXPECT_TRUE(pdfs().empty());
}

// Lengths are in twips, 1440 to the inch, so the tolerance of 15 is one pixel at 96 dpi.
TEST_F(ListerWindow, TheSheetFitsItsClientArea) {
  const std::string file = write_config("current.zelm", kActiveFile);
  frm_cfglist_init& w = start({file});
  EXPECT_NEAR(library::scale_width(&w), 11355, 15);
  EXPECT_NEAR(library::scale_height(&w), 8460, 15);
  EXPECT_LE(library::top(w.lb_version) + library::height(w.lb_version), library::scale_height(&w));
  // Headers stand right above their first cells.
  EXPECT_NEAR(library::top(w.lb_cal_header[1]) + library::height(w.lb_cal_header[1]), library::top(w.lb_cal_title[9]),
              15);
  EXPECT_NEAR(library::left(w.lb_chn_header[2]), library::left(w.lb_chn_value[2]), 15);
  EXPECT_NEAR(library::top(w.lb_sys_title[15]), library::top(w.lb_chn_value[45]), 15);
}

}  // namespace
}  // namespace cfglist
