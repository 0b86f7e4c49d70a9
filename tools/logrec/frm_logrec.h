#pragma once
// The data recorder: tells the instrument to send its continuous data output
// and appends every character that arrives, unchanged, to a numbered raw
// file "logrec<NNNN>.dat" in the data folder. On request it first programs
// the logic I/O (pattern 1: logic input 3 sets internal matrix 3; test mode
// on). Leaving stops the output, clears the logic I/O it programmed,
// converts the raw file into engineering units (unless the user sent a mode
// text of their own), deletes a raw file that received nothing, and stores
// the options under Ostrel \ "Logrec".
//
// While the output may run, the link's stream sink is set, so records that
// arrive during a command exchange reach the raw file too.

#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "library/form.h"
#include "library/text_box.h"

namespace tools::logrec {

// "logrec" & the number with at least four digits & ".dat", in the folder.
std::string raw_file_path_of(const std::string& folder, int64_t number);
// The largest number of the folder's "logrec*.dat" files (the text after
// "logrec" read as a leading integer, sign allowed), at least 0.
int64_t highest_raw_number(const std::string& folder);
// The mode from the boxes: "X" or "Y" (time stamp) and "C0", "C1" or "C2";
// "" when neither channel is ticked. A mode text of the user's wins.
std::string stream_mode_of(bool time, bool chn1, bool chn2, const std::string& text);
// The mode text as it may go out: without control characters, which would
// end the command line early and send the rest as a second command.
std::string without_control_characters(const std::string& text);
// The commands that zero every logic I/O word: "SS" without bit 13, the
// pattern words the firmware has, the rows A to J of the input actions and
// output events of each channel.
std::vector<std::string> clear_logic_io_commands(int32_t system_options, int pattern_words);

class frm_logrec : public library::Form {
  Q_OBJECT
 public:
  explicit frm_logrec(QWidget* owner = nullptr);

  QLabel* lb_global_title;
  QCheckBox* cb_time;
  std::vector<QCheckBox*> cb_chn;
  QLabel* lb_mess;
  library::TextBox* txt_mess;
  library::CommandButton* btn_setup;
  library::CommandButton* btn_erase;
  QLabel* lb_ins;
  QLabel* lb_data;
  std::vector<QLabel*> lb_title;
  std::vector<QLabel*> lb_info;
  library::CommandButton* btn_exit;
  QTimer* tmr_display;

  int raw_file_number = 0;
  std::string raw_file_path;
  std::string stream_mode;
  bool exit_requested = false;
  bool window_ready = false;
  int64_t chars_saved = 0;
  int64_t chars_read = 0;
  bool logic_io_programmed = false;

  // The first tick of tmr_display: the recording loop, then the exit.
  void record();
  void set_stream_mode();
  void program_logic_io(bool clear_only);
  void show_run_controls(bool run);
  void show_status_line(const std::string& text);
  void erase();
  void set_up_logic_io();
  // 0 after a run through the exit sequence; 1 when the program ended early.
  int exit_status() const { return status_; }
  bool exiting() const { return exiting_; }

 protected:
  void form_load() override;

 private:
  void lay_out();
  bool open_raw_file(const std::string& folder);
  void take_chunk(const std::string& chunk);
  void wait_for_records(double refresh_ms);
  void refresh_display(double& reference, int passes);
  void raw_file_failed(const std::string& reason);
  void exit_sequence();
  void stop_output();
  void end_now();
  void end_at_port_loss(const std::string& failure);

  bool exiting_ = false;
  bool ended_early_ = false;
  int status_ = 0;
  int64_t read_at_refresh_ = 0;
  std::string last_chunk_;
  std::string raw_file_failure_;  // why the raw file could not be written to the end
};

int run();

}  // namespace tools::logrec
