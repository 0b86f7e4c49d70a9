// The data file viewer: what it shows, its file choice, its layout, and the
// View menu's "Data Files" around it.

#include <QTest>

#include "frontend/frm_pp.h"
#include "library/layout_kit.h"
#include "tests/frontend/menus_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using zelm_test::write_file;

// Tests the viewer mostly on its own; only the last test starts the main window. The answer given
// stays in force for every later dialog until it is replaced.
class Viewer : public zelm_test::MainWindowFixture {
 protected:
  // The file dialog answers `file` and records its request; `then` runs once
  // the viewer has taken the answer.
  void answer(const std::string& file, std::function<void()> then = nullptr) {
    // The file and the follow-up are captured by value because answer() has returned long before
    // the dialog is asked for. The zero timer puts the follow-up in the event loop's queue: called
    // directly, it would run before the viewer had even received the file name.
    platform::set_file_dialog_hook([this, file, then](const platform::FileDialogRequest& r) {
      request = r;
      ++dialogs;
      if (then) QTimer::singleShot(0, qApp, then);
      return file;
    });
  }
  platform::FileDialogRequest request;
  int dialogs = 0;
};

TEST_F(Viewer, ShowsEveryLineAsStored) {
  const std::string file = path("data") + "/Ostrel.3.csv";
  write_file(file, "# comment\r\n\"Seconds\",\"CH1\"\r\n0.5,1.25\nlast");
  // The stored text mixes line endings: the bare line feed after 1.25 comes out as CR LF, and the
  // unended "last" gains one.
  EXPECT_EQ(ostrel::data_file_text(file), "# comment\r\n\"Seconds\",\"CH1\"\r\n0.5,1.25\r\nlast\r\n");
  write_file(path("data") + "/empty.csv", "");
  // An empty file has no lines, so no line end is added either.
  EXPECT_EQ(ostrel::data_file_text(path("data") + "/empty.csv"), "");
}

TEST_F(Viewer, AsksForADataFileAndShowsItUntilExit) {
  library::save_setting("Ostrel", "Directories", "Data Directory", path("data"));
  const std::string file = path("data") + "/Ostrel.3.csv";
  write_file(file, "a,b\r\n1,2\r\n");
  ostrel::frm_pp viewer;
  std::string shown;
  answer(file, [&] {
    shown = viewer.rt_out->toPlainText().toStdString();
    // The modal call below returns only once the viewer closes, so the follow-up must press Exit
    // after taking the text.
    viewer.btn_exit->click();
  });
  viewer.show_modal();
  // The text box gives its line ends as single line feeds, so the CR LF of the file does not
  // appear here.
  EXPECT_EQ(shown, "a,b\n1,2\n");
  EXPECT_EQ(request.title, "Read File");
  EXPECT_FALSE(request.save);
  EXPECT_EQ(request.initial_dir, path("data"));
  EXPECT_NE(request.filter.find("Ostrel.*.csv"), std::string::npos);
  EXPECT_TRUE(viewer.rt_out->isReadOnly());
  EXPECT_EQ(viewer.rt_out->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(Viewer, CancelClosesItAndAnUnreadableFileLeavesItEmptyAndOpen) {
  {
    ostrel::frm_pp viewer;
    answer("");
    viewer.show_modal();  // returns: the viewer closed itself
    EXPECT_EQ(dialogs, 1);
  }
  ostrel::frm_pp viewer;
  zelm_test::ScriptedBoxes boxes;
  // Cancel ends the attempts to open the missing file, but unlike a cancelled file dialog it does
  // not close the viewer.
  boxes.answer("Retry opening?", platform::kCancel);
  bool open_after = false;
  answer(path("data") + "/missing.csv", [&] {
    open_after = viewer.isVisible();
    viewer.btn_exit->click();
  });
  viewer.show_modal();
  EXPECT_TRUE(open_after);
  EXPECT_TRUE(viewer.rt_out->toPlainText().isEmpty());
}

TEST_F(Viewer, MaximisedKeepsTheControlsRestoredLaysThemOut) {
  write_file(path("data") + "/Ostrel.0.csv", "x\r\n");
  ostrel::frm_pp viewer;
  answer(path("data") + "/Ostrel.0.csv");
  viewer.show_modeless();
  viewer.resize(400, 300);
  // The resize has to be handled before the geometry is taken, or the baseline would be the layout
  // of an earlier size.
  QCoreApplication::processEvents();
  const QRect box = viewer.rt_out->geometry(), exit = viewer.btn_exit->geometry();
  viewer.showMaximized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(viewer.isMaximized());
  EXPECT_EQ(viewer.rt_out->geometry(), box);
  EXPECT_EQ(viewer.btn_exit->geometry(), exit);
  viewer.showNormal();
  // A size other than the earlier 400 by 300, so controls merely left where they were would fail
  // the checks below.
  viewer.resize(500, 360);
  QCoreApplication::processEvents();
  const double m = library::layout_margin();
  // The text box spans the width less a margin on each side; the button's right and bottom edges
  // lie one margin inside the window. The tolerance of 15 allows for rounding to whole pixels.
  EXPECT_NEAR(library::width(viewer.rt_out), library::scale_width(&viewer) - 2 * m, 15);
  EXPECT_NEAR(library::left(viewer.btn_exit) + library::width(viewer.btn_exit), library::scale_width(&viewer) - m, 15);
  EXPECT_NEAR(library::top(viewer.btn_exit) + library::height(viewer.btn_exit), library::scale_height(&viewer) - m, 15);
}

TEST_F(Viewer, DataFilesClosesTheFileInUseAndOpensANewOne) {
  start();
  // A copy, since the window may name another file once the viewer has closed.
  const std::string before = w->csv_path;
  ASSERT_TRUE(std::filesystem::exists(before));
  bool gone_while_viewing = false;
  platform::set_file_dialog_hook([&](const platform::FileDialogRequest&) {
    // Only true while the dialog is open: afterwards a file exists again and polling has resumed.
    // The empty answer then closes the viewer, which lets the menu call return.
    gone_while_viewing = !std::filesystem::exists(before) && !w->polling;
    return std::string();
  });
  w->view_extra_clicked(21);
  EXPECT_TRUE(gone_while_viewing);  // it had no row
  EXPECT_TRUE(std::filesystem::exists(w->csv_path));
  EXPECT_TRUE(w->polling);
}

}  // namespace
