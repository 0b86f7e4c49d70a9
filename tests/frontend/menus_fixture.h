#pragma once
// The main window against the simulator, started as its load handler starts
// it, with the loop's timer stopped so that a test runs each cycle itself;
// and helpers that answer the modal windows an action opens.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/shared_state.h"
#include "frontend/frm_ostrel.h"
#include "library/data_dir.h"
#include "library/frm_wait.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "library/wait.h"
#include "link/connection.h"
#include "platform/file_dialog.h"
#include "platform/process.h"
#include "tests/support/instrument_fixture.h"
#include "tests/support/when_shown.h"

namespace zelm_test {

// The "Unable to Edit" style wait boxes without a command: their text is
// recorded and their OK pressed.
struct WaitBoxes {
  struct Shown {
    std::string caption, prompt;
  };
  std::shared_ptr<std::vector<Shown>> shown = std::make_shared<std::vector<Shown>>();
  void expect_one() {
    auto record = shown;
    when_shown<library::frm_wait>([record](library::frm_wait* box) {
      record->push_back({library::wait_caption(), library::wait_prompt()});
      box->btn_ok->click();
    });
  }
};

class MainWindowFixture : public InstrumentFixture {
 protected:
  void SetUp() override {
    InstrumentFixture::SetUp();
    library::reset_data_dir_for_test();
    std::filesystem::create_directories(path("data"));
    std::filesystem::create_directories(path("cfg"));
    library::save_setting("Ostrel", "Directories", "Data Directory", path("data"));
    library::save_setting("Ostrel", "Directories", "Configuration Directory", path("cfg"));
  }

  void TearDown() override {
    w.reset();
    library::set_command_line_for_test(nullptr);
    platform::set_file_dialog_hook(nullptr);
    platform::set_process_hook(nullptr);
    dialogs::current_config_file.clear();
    dialogs::config_modified = false;
    dialogs::analog_adjust_pending = false;
    dialogs::next_channel_requested = 0;
    InstrumentFixture::TearDown();
  }

  void start(std::vector<std::string> args = {"-nologo"}) {
    args_ = std::move(args);
    library::set_command_line_for_test(&args_);
    w = std::make_unique<ostrel::frm_ostrel>();
    w->form_load_main();
    w->tmr_graphing->stop();
    line.clear_trace();
  }

  void cycle(int n = 1) {
    for (int i = 0; i < n; ++i) {
      w->cycle_busy = true;
      w->poll_cycle();
      w->cycle_busy = false;
    }
  }
  void display_cycle() {
    w->loop_state.last_display_ms = -1e9;
    cycle();
  }

  // What the host sent since the last call, poll commands left out.
  std::vector<std::string> wire() {
    std::vector<std::string> out;
    for (const std::string& s : received())
      if (s != "AEC0" && s != "AST0" && s != "AT?" && s != "AIO") out.push_back(s);
    line.clear_trace();
    return out;
  }

  std::vector<std::string> csv_files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path("data")))
      if (e.path().extension() == ".csv") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<std::string> args_;
  std::unique_ptr<ostrel::frm_ostrel> w;
};

}  // namespace zelm_test
