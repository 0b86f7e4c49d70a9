// The main window against the simulator over a pseudo-terminal: start-up
// run as the load handler runs it, poll cycles called one by one.

#include "frontend/frm_ostrel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <memory>

#include "dialogs/shared_state.h"
#include "library/colour.h"
#include "library/data_dir.h"
#include "library/frm_wait.h"
#include "library/wait.h"
#include "library/fingerprint.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "link/modelzelm.h"
#include "link/passwordzelm.h"
#include "platform/clock.h"
#include "platform/file_dialog.h"
#include "platform/process.h"
#include "tests/frontend/menus_fixture.h"
#include "tests/support/instrument_fixture.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"

namespace {

using namespace ostrel;
using zelm_test::read_file;

class MainWindow : public zelm_test::MainWindowFixture {
 protected:
  void TearDown() override {
    platform::set_clock_hook(nullptr);
    MainWindowFixture::TearDown();
  }

  // The load handler, with the loop's timer stopped again so that the test
  // runs each cycle itself. The channels are displayed and plotted, as the
  // graph settings have them by default.
  void start(std::vector<std::string> args = {"-nologo"}) {
    if (w) {  // a second start-up in one test: the first window has gone
      w.reset();
      zlink::disconnect_instrument();
    }
    args_ = std::move(args);
    library::set_command_line_for_test(&args_);
    w = std::make_unique<frm_ostrel>();
    w->form_load_main();
    w->tmr_graphing->stop();
    for (channel_trace& ch : w->channels) ch.display = ch.plot = true;
  }

  std::vector<std::string> cycle_wire(int n = 1) {
    line.clear_trace();
    cycle(n);
    return received();
  }

  std::string label(int channel) { return w->lb_data_data[static_cast<size_t>(channel)]->text().toStdString(); }
  int32_t lamp(int index) { return w->sh_stat[static_cast<size_t>(index)]->fill_colour(); }
  QColor io_box(int bit) { return library::back_colour(w->pic_io[static_cast<size_t>(bit)]); }
  QColor background() { return w->palette().color(QPalette::Base); }

  void set_setting(const std::string& key, const std::string& value) {
    library::save_setting("Ostrel", "Settings", key, value);
  }
  // The data rows of a CSV file (the lines that do not begin with "#" or a quote).
  std::vector<std::string> rows(const std::string& file) {
    std::vector<std::string> out;
    std::string text = read_file(file);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      std::string row = text.substr(at, end - at);
      if (!row.empty() && row[0] != '#' && row[0] != '"') out.push_back(row);
      at = end == std::string::npos ? text.size() : end + 2;
    }
    return out;
  }

};

TEST_F(MainWindow, StartUpAndFirstCycleOnTheWire) {
  start();
  std::vector<std::string> wire = received();
  ASSERT_GE(wire.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + 4),
            (std::vector<std::string>{"AVR", "ATY1", "ATY2", "ATY3"}));
  EXPECT_TRUE(w->polling);
  EXPECT_EQ(w->loop_state.pause_depth, 0);
  EXPECT_FALSE(w->controls_updating);
  // The first CSV file is open, with its header and no row.
  EXPECT_EQ(w->csv_path, path("data") + "/Ostrel.0.csv");
  EXPECT_NE(read_file(w->csv_path).find("# Real-Time Saved Data #\r\n"), std::string::npos);
  // The control arrays' further elements are made from their first.
  ASSERT_EQ(w->pic_io.size(), 16u);
  EXPECT_EQ(w->pic_io[15]->size(), w->pic_io[0]->size());
  EXPECT_EQ(w->txt_graph_limits[5]->size(), w->txt_graph_limits[0]->size());
  EXPECT_EQ(w->sh_stat.size(), 9u);
  EXPECT_EQ(w->lb_data_data[2]->toolTip().toStdString(),
            "Data for CH3.  Ctrl+Mousebutton changes background color.  Alt+Mousebutton changes foreground color");
  EXPECT_EQ(w->cmb_displayed_type->itemText(5).toStdString(), "Spread Data is Displayed");
  EXPECT_EQ(library::get_setting("Ostrel", "Deck-bus", "Base-Executable", ""),
            platform::program_folder() + "/" + platform::program_file_name());

  // A first cycle runs the display step: status, test state and logic I/O.
  EXPECT_EQ(cycle_wire(), (std::vector<std::string>{"AEC0", "AST0", "AT?", "AIO"}));
  EXPECT_EQ(w->windowTitle().toStdString().rfind("frontend_tests v", 0), 0u);
  // The next cycles within 250 ms send only "EC0".
  EXPECT_EQ(cycle_wire(2), (std::vector<std::string>{"AEC0", "AEC0"}));
}

TEST_F(MainWindow, FoldersAreCheckedAtStartUp) {
  // Only a trailing separator apart: no message, stored without it.
  library::save_setting("Ostrel", "Directories", "Data Directory", path("data") + "/");
  start();
  EXPECT_EQ(library::get_setting("Ostrel", "Directories", "Data Directory", ""), path("data"));

  // Both unusable: one box with four lines, the fall-backs stored.
  library::save_setting("Ostrel", "Directories", "Data Directory", path("missing/data"));
  library::save_setting("Ostrel", "Directories", "Configuration Directory", path("missing/cfg"));
  zelm_test::ScriptedMessages messages;
  messages.answer("is not writeable!", 0);
  start();
  ASSERT_EQ(messages.shown().size(), 1u);
  const std::string& text = messages.shown()[0].prompt;
  const std::string data = library::get_setting("Ostrel", "Directories", "Data Directory", "");
  const std::string cfg = library::get_setting("Ostrel", "Directories", "Configuration Directory", "");
  EXPECT_NE(data.find("QEL-Ostrel-Data"), std::string::npos);
  EXPECT_NE(cfg.find("QEL-Ostrel-Configurations"), std::string::npos);
  EXPECT_NE(text.find("Data Directory \"" + path("missing/data") + "\" is not writeable!"), std::string::npos);
  EXPECT_NE(text.find("Setting Data Directory to \"" + data + "\""), std::string::npos);
  EXPECT_NE(text.find("Configurations Directory \"" + path("missing/cfg") + "\" is not writeable!"),
            std::string::npos);
  EXPECT_NE(text.find("Setting Configurations Directory to \"" + cfg + "\""), std::string::npos);
  EXPECT_EQ(messages.shown()[0].font_name, "Courier New");
}

TEST_F(MainWindow, FirmwareGatesCompareNumbers) {
  line.unit('A').set_identity("Model Z32A v1.1");
  line.unit('A').set_own_outputs(0x0080);
  set_setting("Logic I/O Save", "True");
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("versions < 1.2", platform::kYes);
  start();
  w->open_data_file(false);
  // 1.1: no "IO", the boxes show the window background, IM2 never saves.
  EXPECT_EQ(cycle_wire(), (std::vector<std::string>{"AEC0", "AST0"}));
  for (int bit = 0; bit < 16; ++bit) EXPECT_EQ(io_box(bit), background()) << bit;
  EXPECT_FALSE(w->saving);
  EXPECT_EQ(w->csv_rows, 0);

  // "10.0" is above 7.3 as a number: "T?" and "IO" are polled.
  line.unit('A').set_identity("Model Z32A v10.0");
  reidentify();
  set_setting("Logic I/O Save", "False");
  w->open_data_file(false);
  w->loop_state.last_display_ms = -1e9;
  EXPECT_EQ(cycle_wire(), (std::vector<std::string>{"AEC0", "AST0", "AT?", "AIO"}));
  EXPECT_EQ(io_box(7), library::bgr_colour(kRed));
}

TEST_F(MainWindow, OverloadLampsAndLogicBoxes) {
  start();
  w->refresh_channels();
  w->read_channel_scales();
  line.unit('A').set_status(1, 0x0D);
  line.unit('A').set_status(2, 0x80);
  line.unit('A').set_reading_text(2, "OVLD");
  line.unit('A').set_own_outputs(0x0080);
  ASSERT_EQ(zlink::query("IO0001", 0.2f), "OK");
  w->override_mask = 1;
  display_cycle();
  EXPECT_EQ(label(1), "Overload");
  EXPECT_EQ(lamp(0), kRed);
  EXPECT_EQ(lamp(1), kWhite);
  EXPECT_EQ(lamp(2), kYellow);
  EXPECT_EQ(lamp(3), kWhite);
  EXPECT_EQ(io_box(0), library::bgr_colour(kMagenta));
  EXPECT_EQ(io_box(7), library::bgr_colour(kRed));
  for (int bit : {1, 6, 8, 12, 15}) EXPECT_EQ(io_box(bit), background()) << bit;
  // The Max display shows the channel's value whatever its status.
  w->cmb_displayed_type->setCurrentIndex(1);
  EXPECT_EQ(w->display_type, 1);
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "Data Type", ""), "1");
  line.unit('A').set_reading_text(2, "");
  display_cycle();
  EXPECT_NE(label(1), "Overload");
  EXPECT_NE(label(1).find('.'), std::string::npos);
}

TEST_F(MainWindow, LostLinkShowsInCaptionAndColour) {
  start();
  display_cycle();
  const QColor normal = library::back_colour(w.get());
  const QString caption = w->windowTitle();
  line.add_fault(sim::Fault(sim::FaultKind::silent).for_key("EC0").times(9));
  zelm_test::ScriptedBoxes boxes;
  for (int i = 0; i < 3; ++i) boxes.answer("Time-Out", platform::kIgnore);
  cycle();
  EXPECT_EQ(w->windowTitle().toStdString(), "Unable to Communicate with Model Zelm -- Retrying...");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(label(i), "?");
  EXPECT_EQ(library::back_colour(w.get()), normal);
  cycle();
  EXPECT_EQ(library::back_colour(w.get()), library::bgr_colour(kRed));
  cycle();
  EXPECT_EQ(library::back_colour(w.get()), normal);
  EXPECT_EQ(boxes.pending(), 0u);
  cycle();  // a good reply: the caption comes back
  EXPECT_EQ(w->windowTitle(), caption);
  EXPECT_FALSE(w->loop_state.link_failed);
}

// A clock that the test moves. It also runs on at a fiftieth of real time,
// so that a wait that nothing answers still ends, while a slow reply on a
// loaded machine hardly moves it.
class FakeClock {
 public:
  FakeClock() : start_(std::chrono::steady_clock::now()) {
    platform::set_clock_hook([this] { return now(); });
  }
  ~FakeClock() { platform::set_clock_hook(nullptr); }
  void advance(uint32_t ms) { offset_ += ms; }
  uint32_t now() const {
    auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    return 100000 + offset_ + static_cast<uint32_t>(real.count() / 50);
  }

 private:
  std::chrono::steady_clock::time_point start_;
  uint32_t offset_ = 0;
};

TEST_F(MainWindow, PacedRowsAtTheSaveRate) {
  set_setting("Save Rate", "1");
  start();
  FakeClock clock;
  w->save_clicked();
  ASSERT_TRUE(w->saving);
  const uint32_t begin = clock.now();
  while (clock.now() - begin < 2500) {
    cycle();
    clock.advance(40);
  }
  EXPECT_EQ(w->csv_rows, 3);  // at the first cycle, then one a second
  clock.advance(1500);        // a pause longer than the interval
  cycle();
  EXPECT_EQ(w->csv_rows, 4);  // at once
  const uint32_t resumed = clock.now();
  while (clock.now() - resumed < 900) {
    cycle();
    clock.advance(40);
  }
  EXPECT_EQ(w->csv_rows, 4);  // the pacing starts again from that row
  EXPECT_EQ(rows(w->csv_path).size(), 4u);
}

TEST_F(MainWindow, MalformedRepliesWhileSavingLoseNothing) {
  set_setting("Logic I/O Save", "True");
  line.unit('A').set_own_outputs(0x0080);  // IM2 on: rows every cycle
  start();
  w->refresh_channels();
  w->read_channel_scales();
  zelm_test::EndProgramTrap trap;  // a fatal path would throw out of the test
  display_cycle();
  cycle();
  ASSERT_EQ(w->csv_rows, 2);
  const std::string file = w->csv_path;
  const int32_t lamp_before = lamp(0);
  line.unit('A').set_status(1, 0x04);
  line.add_fault(sim::Fault(sim::FaultKind::error).for_key("IO").with_text("00G1").times(2));
  line.add_fault(sim::Fault(sim::FaultKind::error).for_key("ST0").with_text("0G,00,00").times(1));
  display_cycle();  // a bad IO word: same file, the row still written
  EXPECT_TRUE(w->im2_now);
  EXPECT_EQ(w->csv_path, file);
  EXPECT_EQ(w->csv_rows, 3);
  EXPECT_EQ(lamp(0), lamp_before);  // the bad status keeps the lamps
  const float resolution = w->channels[0].resolution;
  line.add_fault(sim::Fault(sim::FaultKind::error).for_key("CK1").with_text("Z0").times(1));
  w->read_channel_scales();
  EXPECT_EQ(w->channels[0].resolution, resolution);
  cycle();
  EXPECT_EQ(w->csv_path, file);
  EXPECT_EQ(rows(file).size(), 4u);
}

// A reply of another form (a late reply to another command, a line changed
// on the way) changes neither the lamps nor the Test box.
TEST_F(MainWindow, RepliesOfAnotherFormLeaveLampsAndTestBox) {
  start();
  w->refresh_channels();
  w->read_channel_scales();
  display_cycle();
  const int32_t lamp_before = lamp(0);
  ASSERT_FALSE(w->test_mode);
  const struct {
    const char* key;
    const char* reply;
  } cases[] = {
      {"ST0", "0D,00,00,00"},  // a field too many
      {"ST0", "0D,00,000"},
      {"T?", "0001E240,1.2345,-0.0012,50.000"},  // the EC0 reply
      {"T?", "00,00,00"},
  };
  for (const auto& c : cases) {
    line.add_fault(sim::Fault(sim::FaultKind::error).for_key(c.key).with_text(c.reply).times(1));
    display_cycle();
    EXPECT_EQ(lamp(0), lamp_before) << c.key << " " << c.reply;
    EXPECT_FALSE(w->test_mode) << c.key << " " << c.reply;
    EXPECT_FALSE(w->cb_test->isChecked()) << c.key << " " << c.reply;
  }
}

TEST_F(MainWindow, EventSaveWritesOneRowPerRequest) {
  set_setting("Event Save", "True");
  start();
  cycle();
  w->btn_save->click();
  w->btn_save->click();
  w->btn_save->click();
  cycle(3);
  EXPECT_EQ(w->csv_rows, 1);
  EXPECT_EQ(w->btn_save->text().toStdString(), "E&vent Sv");
  EXPECT_NE(read_file(w->csv_path).find("# Event Saved Data #\r\n"), std::string::npos);
}

TEST_F(MainWindow, LogicIoSaveRowsWhileIm2IsOn) {
  set_setting("Logic I/O Save", "True");
  start();
  const bool im2[] = {false, true, true, false, false};
  std::vector<std::string> paths;
  for (bool on : im2) {
    line.unit('A').set_own_outputs(on ? 0x0080 : 0);
    cycle();
    paths.push_back(w->csv_path);
  }
  // Both rows in the file opened in the second cycle, closed in the fifth.
  const std::string file = paths[1];
  EXPECT_EQ(paths[2], file);
  EXPECT_EQ(paths[3], file);
  EXPECT_NE(paths[4], file);
  EXPECT_EQ(rows(file).size(), 2u);
  EXPECT_NE(read_file(file).find("# Real-Time Saved Data while IM2 equals 1 #\r\n"), std::string::npos);
  EXPECT_EQ(csv_files(), (std::vector<std::string>{"Ostrel.0.csv", "Ostrel.1.csv"}));
  EXPECT_EQ(w->btn_save->text().toStdString(), "Sa&ve");
  EXPECT_TRUE(w->cb_halt_saving->isHidden());
}

TEST_F(MainWindow, LogicIoEventSaveRowsAtRisingEdges) {
  set_setting("Logic I/O Save", "True");
  set_setting("Event Save", "True");
  start();
  for (bool on : {false, true, true, false, true}) {
    line.unit('A').set_own_outputs(on ? 0x0080 : 0);
    cycle();
  }
  EXPECT_EQ(rows(w->csv_path).size(), 2u);
  EXPECT_NE(read_file(w->csv_path).find("# Event Saved Data when IM2 goes to 1 #\r\n"), std::string::npos);
}

TEST_F(MainWindow, ContinuousSavingStartsHaltsAndStops) {
  start();
  w->txt_label->setText("run 7");
  w->open_data_file(false);
  const std::string idle_file = w->csv_path;
  w->btn_save->click();  // start: a new file
  EXPECT_TRUE(w->saving);
  EXPECT_TRUE(w->cb_halt_saving->isEnabled());
  EXPECT_EQ(library::back_colour(w->btn_save), library::bgr_colour(kRed));
  const std::string file = w->csv_path;
  cycle(2);
  w->cb_halt_saving->click();  // halt: no rows
  cycle(2);
  w->cb_halt_saving->click();  // on again, same file
  cycle();
  w->btn_save->click();  // stop: the file is kept, a new empty one opened
  EXPECT_FALSE(w->saving);
  EXPECT_FALSE(w->cb_halt_saving->isEnabled());
  EXPECT_FALSE(w->cb_halt_saving->isChecked());
  EXPECT_EQ(rows(file).size(), 3u);
  EXPECT_EQ(read_file(file).rfind("# run 7\r\n# Real-Time Saved Data #\r\n# 2", 0), 0u);
  EXPECT_NE(w->csv_path, file);
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "Label", ""), "run 7");
  EXPECT_FALSE(std::filesystem::exists(idle_file) && rows(idle_file).empty() && idle_file != w->csv_path &&
               idle_file != file);
}

TEST_F(MainWindow, SaveAsksForTheFileWhenToldTo) {
  set_setting("Specify File Name", "True");
  start();
  std::vector<platform::FileDialogRequest> asked;
  std::string answer;  // cancelled first
  platform::set_file_dialog_hook([&](const platform::FileDialogRequest& r) {
    asked.push_back(r);
    return answer;
  });
  w->btn_save->click();
  EXPECT_FALSE(w->saving);
  EXPECT_EQ(w->csv_file_number, 0);
  EXPECT_EQ(w->csv_path, "");
  EXPECT_TRUE(csv_files().empty());  // the start-up file went, none came
  answer = path("chosen.csv");
  w->btn_save->click();
  platform::set_file_dialog_hook(nullptr);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[1].save);
  EXPECT_EQ(asked[1].title, "Save file name");
  EXPECT_EQ(asked[1].initial_dir, path("data"));
  EXPECT_TRUE(w->saving);
  cycle();
  w->btn_save->click();  // stopped: the file stays open until the next start
  EXPECT_EQ(w->csv_path, path("chosen.csv"));
  EXPECT_NE(w->csv_file_number, 0);
  w->close_data_file();
  EXPECT_EQ(rows(path("chosen.csv")).size(), 1u);
}

TEST_F(MainWindow, UnsafeBaseNameStaysInTheDataFolder) {
  library::save_setting("Ostrel", "Directories", "Data Base Name", "../outside");
  start();
  EXPECT_EQ(w->csv_path, path("data") + "/Ostrel.0.csv");
}

TEST_F(MainWindow, CommandLineConfigurationIsUploaded) {
  const std::string file = path("cfg") + "/unit a.zelm";
  zelm_test::write_file(file,
                        "# ID:\"A\"  COM1:38400,n,8,1  Model Z32A v7.5  RONK,WEPI,CALC\r\n"
                        "HL1\t150\r\n#REG\tGraphing Settings\tLabel\tfrom file\r\n");
  start({"-nologo", "\"" + file + "\""});
  std::vector<std::string> wire = received();
  EXPECT_NE(std::find(wire.begin(), wire.end(), "AHL1150"), wire.end());
  EXPECT_NE(std::find(wire.begin(), wire.end(), "ARSA"), wire.end());
  EXPECT_EQ(line.unit('A').param("HL1"), "150");
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "Label", ""), "from file");
  EXPECT_EQ(dialogs::current_config_file, file);
  EXPECT_FALSE(dialogs::config_modified);
  w->update_caption();
  const std::string caption = w->windowTitle().toStdString();
  EXPECT_EQ(caption.substr(caption.size() - file.size() - 17), " -- " + file + " (unmodified)");
  dialogs::current_config_file.clear();
}

TEST_F(MainWindow, LockedEditMenusLoadNoConfiguration) {
  const std::string file = path("cfg") + "/a.zelm";
  zelm_test::write_file(file, "HL1\t150\r\n#REG\tGraphing Settings\tLabel\tfrom file\r\n");
  zlink::save_lock_state(false, zlink::stored_password_fingerprint());
  zelm_test::ScriptedMessages messages;
  messages.answer("locked", 0);
  start({"-nologo", file});
  const std::vector<std::string> wire = received();
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "AHL1150"), 0);
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "ARSA"), 0);
  EXPECT_EQ(line.unit('A').param("HL1"), "9000");
  EXPECT_NE(messages.shown()[0].prompt.find(file), std::string::npos);
  EXPECT_EQ(dialogs::current_config_file, "");
  EXPECT_NE(library::get_setting("Ostrel", "Graphing Settings", "Label", ""), "from file");
  EXPECT_TRUE(w->mn_edit[16]->isChecked());  // "Lock Edit Menus..."
  display_cycle();
  EXPECT_FALSE(w->mn_file[0]->isEnabled());
  EXPECT_FALSE(w->mn_edit[19]->isEnabled());
  EXPECT_TRUE(w->mn_file[3]->isEnabled());
}

TEST_F(MainWindow, FailedUploadLeavesNoCurrentFile) {
  const std::string file = path("cfg") + "/wrong.zelm";
  zelm_test::write_file(file, "# ID:\"A\"  COM1:38400,n,8,1  Model Z32A v7.5  PEXO,PEXO,PEXO\r\nHL1\t150\r\n");
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("do not match", platform::kOk);
  zelm_test::ScriptedMessages messages;
  messages.answer("", 0);
  start({"-nologo", file});
  EXPECT_EQ(messages.pending(), 0u);
  EXPECT_EQ(dialogs::current_config_file, "");
  EXPECT_TRUE(dialogs::config_modified);
  EXPECT_EQ(line.unit('A').param("HL1"), "9000");
  dialogs::config_modified = false;
}

TEST_F(MainWindow, ShutDownKeepsOnlyFilesWithRows) {
  start();
  const std::string empty_file = w->csv_path;
  zelm_test::EndProgramTrap trap;
  EXPECT_THROW(w->shut_down(), zelm_test::ProgramEnded);
  EXPECT_FALSE(std::filesystem::exists(empty_file));
  EXPECT_EQ(library::get_setting("Ostrel", "Settings", "WindowState", ""), "0");
  EXPECT_TRUE(w->quit_requested);
  EXPECT_FALSE(zlink::is_connected());

  start();
  w->btn_save->click();
  cycle(2);
  const std::string kept = w->csv_path;
  EXPECT_THROW(w->shut_down(), zelm_test::ProgramEnded);
  EXPECT_EQ(rows(kept).size(), 2u);
}

TEST_F(MainWindow, ChannelSlotWithoutModuleIsHidden) {
  line.unit('A').set_module_type(3, "NONE");
  start();
  w->show();
  w->refresh_channels();
  EXPECT_FALSE(w->channels[2].present);
  EXPECT_FALSE(w->channels[2].display);
  EXPECT_FALSE(w->lb_data_data[2]->isVisible());
  EXPECT_FALSE(w->sh_stat[8]->isVisible());
  EXPECT_FALSE(w->txt_graph_limits[5]->isVisible());
  for (int entry : {2, 6, 10}) EXPECT_FALSE(w->mn_edit[static_cast<size_t>(entry)]->isVisible()) << entry;
  EXPECT_TRUE(w->lb_data_data[0]->isVisible());
  EXPECT_NE(w->lb_show_limits->text().toStdString().find("1H:9000"), std::string::npos);
}

TEST_F(MainWindow, PauseWaitsForTheRunningCycleAndGivesUp) {
  start();
  w->cycle_busy = true;  // a cycle that never ends
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("Unable to halt graphing", platform::kOk);
  zelm_test::EndProgramTrap trap;
  EXPECT_THROW(w->set_polling(polling_pause), zelm_test::ProgramEnded);
  EXPECT_EQ(boxes.pending(), 0u);
  w->cycle_busy = false;
}

TEST_F(MainWindow, AnalogOutputsAdjustedWhenAsked) {
  line.unit('A').set_rs_delay_ms(50);
  start();
  dialogs::analog_adjust_pending = true;
  line.clear_trace();
  w->adjust_analog_outputs(false);
  EXPECT_TRUE(received().empty());
  EXPECT_TRUE(dialogs::analog_adjust_pending);
  w->adjust_analog_outputs(true);
  EXPECT_EQ(received(), (std::vector<std::string>{"ARS"}));
  EXPECT_FALSE(dialogs::analog_adjust_pending);
}

TEST_F(MainWindow, EditingIsRefusedWhileSaving) {
  start();
  EXPECT_FALSE(w->check_edit_allowed());
  w->btn_save->click();
  display_cycle();
  EXPECT_FALSE(w->mn_edit_main->menuAction()->isEnabled());
  w->test_mode = true;
  // The refusal is a wait box with an OK button, pressed here once it is up.
  std::string prompt;
  QTimer presser;
  QObject::connect(&presser, &QTimer::timeout, [&] {
    if (library::frm_wait* box = library::wait_box_window(); box && box->isVisible()) {
      prompt = library::wait_prompt();
      box->btn_ok->click();
    }
  });
  presser.start(20);
  EXPECT_TRUE(w->check_edit_allowed());
  EXPECT_EQ(prompt, "Stop running test and\r\nStop saving to disk");
  EXPECT_EQ(library::wait_caption(), "Unable to Edit");
}

// Tab runs down the upper limit boxes of CH1..CH3 and then the lower ones;
// Shift+Tab runs back the same way.
TEST_F(MainWindow, LimitBoxesTakeTheFocusInTabOrder) {
  start();
  struct Step {
    size_t from, next;
  };
  const Step chain[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}};
  for (const Step& s : chain) {
    QWidget* from = w->txt_graph_limits[s.from];
    QWidget* next = w->txt_graph_limits[s.next];
    EXPECT_EQ(from->nextInFocusChain(), next) << "box " << s.from;
    EXPECT_EQ(next->previousInFocusChain(), from) << "box " << s.next;
  }
}

}  // namespace
