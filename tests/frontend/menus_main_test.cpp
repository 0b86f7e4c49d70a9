// The main window's File, Edit, View and Misc menus against the simulator,
// with the dialogs they open driven as real windows.

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>

#include "dialogs/frm_calc.h"
#include "dialogs/frm_chn.h"
#include "dialogs/frm_pexo.h"
#include "dialogs/frm_ss.h"
#include "frontend/main_layout.h"
#include "library/frm_data_dir.h"
#include "library/program_info.h"
#include "tests/frontend/menus_fixture.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"

namespace {

using Wire = std::vector<std::string>;
using zelm_test::when_shown;

class Menus : public zelm_test::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    dialogs::skip_calibration_prompt = false;
  }
  bool contains(const Wire& wire, const std::string& command) {
    return std::find(wire.begin(), wire.end(), command) != wire.end();
  }
};

// Answers every dialog of the frame as it shows, recording its channel: by
// "&Next Channel" while `nexts` lasts, then by "E&xit".
void answer_frames(std::shared_ptr<std::vector<int>> channels, std::shared_ptr<int> nexts) {
  when_shown<dialogs::DialogFrame>([channels, nexts](dialogs::DialogFrame* d) {
    channels->push_back(d->channel());
    if (*nexts > 0) {
      --*nexts;
      answer_frames(channels, nexts);
      d->btn_next->click();
    } else {
      d->btn_exit->click();
    }
  });
}

TEST_F(Menus, NextChannelRunsRoundTheGroupAndPollingResumes) {
  start();
  auto channels = std::make_shared<std::vector<int>>();
  answer_frames(channels, std::make_shared<int>(1));
  w->edit_menu_clicked(2);  // "CH3 Settings..."
  EXPECT_EQ(*channels, (std::vector<int>{3, 1}));
  const Wire sent = wire();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0], "AT0");
  EXPECT_EQ(sent[1], "ATY3");
  EXPECT_TRUE(contains(sent, "ATY1"));
  EXPECT_TRUE(dialogs::config_modified);
  EXPECT_EQ(dialogs::next_channel_requested, 0);
  EXPECT_TRUE(w->polling);
  EXPECT_TRUE(w->isVisible());
}

TEST_F(Menus, ChannelWithoutModuleIsSkippedAndAllNoneEndsTheLoop) {
  line.unit('A').set_module_type(2, "NONE");
  start();
  dialogs::skip_calibration_prompt = true;  // leave the calibration dialog without its question
  auto channels = std::make_shared<std::vector<int>>();
  answer_frames(channels, std::make_shared<int>(1));
  w->edit_menu_clicked(4);  // "CH1 Calibrate...": RONK, then CH3's CALC
  EXPECT_EQ(*channels, (std::vector<int>{1, 3}));

  // No channel has a module: three skips and the loop ends without a dialog.
  for (int n = 1; n <= 3; ++n) line.unit('A').set_module_type(n, "NONE");
  wire();
  w->edit_menu_clicked(8);
  const Wire sent = wire();
  ASSERT_GE(sent.size(), 5u);
  EXPECT_EQ(Wire(sent.begin(), sent.begin() + 5), (Wire{"AT0", "ATY1", "ATY2", "ATY3", "AFS1"}));
  EXPECT_TRUE(w->polling);
}

TEST_F(Menus, FileAndEditEntriesAreRefusedWhileSaving) {
  start();
  w->btn_save->click();
  ASSERT_TRUE(w->saving);
  zelm_test::WaitBoxes boxes;
  boxes.expect_one();
  w->file_menu_clicked(11);  // "E&xit": the program goes on
  boxes.expect_one();
  w->edit_menu_clicked(0);
  ASSERT_EQ(boxes.shown->size(), 2u);
  EXPECT_EQ((*boxes.shown)[0].caption, "Unable to Edit");
  EXPECT_EQ((*boxes.shown)[0].prompt, "Stop saving to disk");
  EXPECT_EQ(wire(), Wire{});
  EXPECT_TRUE(w->polling);
  // A running recording is not closed by "Data Files" either.
  const std::string recording = w->csv_path;
  boxes.expect_one();
  w->view_extra_clicked(21);
  EXPECT_EQ(boxes.shown->size(), 3u);
  EXPECT_EQ((*boxes.shown)[2].prompt, "Stop saving to disk");
  EXPECT_EQ(w->csv_path, recording);
  EXPECT_TRUE(w->saving);
}

TEST_F(Menus, EveryFileEntryStartsANewDataFile) {
  start();
  const std::string first = w->csv_path;
  w->csv_rows = 1;  // as if a recording had written a row: the file stays
  const bool visible = w->visible_windows;
  w->file_menu_clicked(6);  // "&Hide Windows"
  EXPECT_EQ(w->visible_windows, !visible);
  EXPECT_EQ(library::get_setting("Ostrel", "Other", "Visible Windows", ""), visible ? "False" : "True");
  EXPECT_EQ(w->mn_file[6]->isChecked(), !w->visible_windows);
  EXPECT_EQ(csv_files(), (std::vector<std::string>{"Ostrel.0.csv", "Ostrel.1.csv"}));
  EXPECT_EQ(w->csv_path, path("data") + "/Ostrel.1.csv");
  // A file without a row goes when the next one starts.
  w->file_menu_clicked(6);
  EXPECT_EQ(csv_files(), (std::vector<std::string>{"Ostrel.0.csv", "Ostrel.1.csv"}));
  EXPECT_EQ(w->csv_rows, 0);
  EXPECT_TRUE(w->polling);
  EXPECT_TRUE(w->isVisible());
}

TEST_F(Menus, SaveOptionsGovernTheSavingAndMoveTheGraphFile) {
  std::filesystem::create_directories(path("data2"));
  start();
  const std::string old_graph = w->graph.graph_file_path();
  ASSERT_TRUE(std::filesystem::exists(old_graph));
  library::save_setting("Ostrel", "Directories", "Data Directory", path("data2"));
  library::save_setting("Ostrel", "Settings", "Save Rate", "2");
  when_shown<library::frm_data_dir>([](library::frm_data_dir* d) {
    EXPECT_EQ(d->txt_save_rate->text().toStdString(), "2");
    d->cb_event_save->setChecked(true);
    d->btn_exit->click();
  });
  w->points_plotted = 17;
  w->file_menu_clicked(9);
  EXPECT_EQ(library::get_setting("Ostrel", "Settings", "Event Save", ""), "True");
  EXPECT_EQ(library::get_setting("Ostrel", "Settings", "Save Rate", ""), "2");
  EXPECT_EQ(w->graph.graph_file_path(), path("data2") + "/zelmgraphfile.dat");
  EXPECT_TRUE(std::filesystem::exists(w->graph.graph_file_path()));
  EXPECT_FALSE(std::filesystem::exists(old_graph));
  EXPECT_EQ(w->points_plotted, 0);
  // The entry's new data file takes the new mode.
  EXPECT_TRUE(w->event_save);
  EXPECT_EQ(w->btn_save->text().toStdString(), "E&vent Sv");
  EXPECT_EQ(w->csv_path.rfind(path("data2"), 0), 0u);
}

TEST_F(Menus, SendMessageShowsEachReplyAndDropsControlCharacters) {
  start();
  zelm_test::ScriptedBoxes boxes;
  boxes.type("Enter the Message to send to the Zelm Series", "VR")
      .type("Enter the Message", "H\tL\r1")
      .type("Enter the Message", "");
  zelm_test::ScriptedMessages messages;
  messages.answer("Sent:VR", 0).answer("Sent:HL1", 0);
  w->mn_misc_main->menuAction()->setVisible(true);  // as for a technician
  w->mn_misc[2]->trigger();
  ASSERT_EQ(messages.shown().size(), 2u);
  EXPECT_EQ(messages.shown()[0].prompt, "Sent:VR\r\nRecieved:Model Z32A v7.5");
  EXPECT_EQ(wire(), (Wire{"AVR", "AHL1"}));
  EXPECT_TRUE(w->isEnabled());
  EXPECT_TRUE(w->polling);
}

// A separator is a plain line: no caption, never a "-" entry.
TEST_F(Menus, SeparatorsAreLinesWithoutACaption) {
  start();
  int separators = 0;
  for (const auto* entries : {&w->mn_file, &w->mn_edit, &w->menu_view, &w->mn_misc}) {
    for (const QAction* a : *entries) {
      EXPECT_NE(a->text(), "-");
      if (a->isSeparator()) {
        ++separators;
        EXPECT_TRUE(a->text().isEmpty());
      }
    }
  }
  EXPECT_EQ(separators, 3 + 7 + 6);
  EXPECT_TRUE(w->mn_file[4]->isSeparator());
  EXPECT_FALSE(w->mn_file[5]->isSeparator());
}

// Labels of the main window's own layout show their texts whole: the
// logic-I/O labels clear of their boxes, every line of the Y-axis label, and
// a channel's title clear of its value, also in a small window.
TEST_F(Menus, LabelsShowTheirTextsWhole) {
  start();
  for (QSize screen_like : {QSize(1600, 1000), QSize(800, 800)}) {
    SCOPED_TRACE(screen_like.width());
    w->resize(screen_like);
    ostrel::lay_out_controls(*w);
    for (const QLabel* label : w->lb_io) {
      const QFontMetrics fm(label->font());
      EXPECT_LE(fm.horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
      EXPECT_LT(label->geometry().right(), w->pic_io[0]->geometry().left()) << "a box under the colon";
    }
    const QFontMetrics y_fm(w->lb_y_axis->font());
    const int lines = static_cast<int>(w->lb_y_axis->text().trimmed().split('\n').size());
    EXPECT_GE(w->lb_y_axis->height(), lines * y_fm.lineSpacing()) << w->lb_y_axis->text().toStdString();
    for (size_t n = 0; n < w->lb_data_title.size(); ++n) {
      const QLabel* title = w->lb_data_title[n];
      if (!title->isVisibleTo(w.get())) continue;
      const int text_right = title->x() + QFontMetrics(title->font()).horizontalAdvance(title->text());
      EXPECT_LT(text_right, w->lb_data_data[n]->x()) << "CH" << n + 1 << " runs into its value";
    }
  }
}

TEST_F(Menus, AHiddenMiscMenuKeepsItsShortcutsFromActing) {
  start();
  w->mn_misc_main->menuAction()->setVisible(false);
  w->mn_misc[0]->trigger();  // Ctrl+N
  w->mn_misc[2]->trigger();  // F7
  EXPECT_EQ(wire(), Wire{});
}

TEST_F(Menus, AboutNamesTheVersionAndTheNotice) {
  start();
  zelm_test::ScriptedMessages messages;
  messages.answer("Ostrel", 0);
  w->view_extra_clicked(24);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].prompt, "Ostrel\r\nModel Zelm Series Windows Interface Software\r\nVersion " +
                                            library::version_text() + "\r\n" + library::suite_version().copyright);
  EXPECT_EQ(messages.shown()[0].title, "About");
}

TEST_F(Menus, SystemOptionsMarkTheConfigurationModified) {
  start();
  dialogs::config_modified = false;
  when_shown<dialogs::frm_ss>([](dialogs::frm_ss* d) { d->btn_exit->click(); });
  w->edit_menu_clicked(22);
  EXPECT_TRUE(dialogs::config_modified);
  const Wire sent = wire();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0], "AT0");
  EXPECT_TRUE(contains(sent, "ASS"));
}

TEST_F(Menus, TheEditTitleTellsAtOnceWhileTestModeIsOn) {
  start();
  w->test_mode = true;
  zelm_test::WaitBoxes boxes;
  boxes.expect_one();
  emit w->mn_edit_main->aboutToShow();
  EXPECT_TRUE(boxes.shown->empty());  // the box follows once the menu has closed
  for (int i = 0; i < 100 && boxes.shown->empty(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_EQ(boxes.shown->size(), 1u);
  EXPECT_EQ((*boxes.shown)[0].prompt, "Stop running test");
  w->test_mode = false;
  emit w->mn_edit_main->aboutToShow();
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.shown->size(), 1u);
}

TEST_F(Menus, AdjustAnalogOutputsAndTechnicalInformation) {
  start();
  w->edit_menu_clicked(19);  // "&Adjust Analog Outputs": the wait box sends "RS"
  const Wire adjusted = wire();
  ASSERT_GE(adjusted.size(), 2u);
  EXPECT_EQ(adjusted[0], "AT0");
  EXPECT_EQ(adjusted[1], "ARS");
  EXPECT_FALSE(dialogs::analog_adjust_pending);

  zelm_test::ScriptedMessages messages;
  messages.answer("", 0);
  w->set_polling(ostrel::polling_pause);
  w->view_extra_clicked(22);  // "Technical Information" leaves a paused loop paused
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_FALSE(messages.shown()[0].prompt.empty());
  EXPECT_FALSE(w->polling);
  w->set_polling(ostrel::polling_resume);
}

}  // namespace
