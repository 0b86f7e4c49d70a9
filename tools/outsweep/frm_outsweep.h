#pragma once
// The analog-output stepping tool: saves the instrument's configuration to
// a temporary file, makes channel 3 a calculated channel whose value is its
// constant A (full scale 5) and the source of both analog outputs, and then
// writes the level the user picks into that constant. Leaving uploads the
// saved configuration again; the file is deleted only after a clean restore.
//
// The run takes place in the first tick of Timer1: set-up, then a loop that
// serves the window and acts on `stepper_state`, which the buttons set.

#include <QDateTime>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimer>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "library/form.h"

namespace tools::outsweep {

// States of the loop.
inline constexpr int32_t kIdle = 0;
inline constexpr int32_t kEnd = 1;
inline constexpr int32_t kKeypad = 1000;
inline constexpr int32_t kSetLevel = 2000;  // + the level's index 0..20

inline constexpr int kLevelCount = 21;

// Level i: (10 - i) / 2 volts, 5.0 down to -5.0.
float output_level(int i);
// The caption of option button i: "5.0 or 10.0 volts", ..., "0.0 volts", ...
std::string level_caption(float level);
// The set command of a level: "CC3A" and the level's shortest text.
std::string level_command(float level);

// A new, empty file in the temporary folder, made for this user alone:
// folder/name-yyyyMMddhhmmss-n.extension with the first n whose name is
// free. Made by exclusive creation, so a name taken meanwhile, or a link
// planted under it, moves on to the next n. "" when there is no temporary
// folder or the file cannot be made there.
std::string unique_temp_file(const std::string& name, const std::string& extension,
                             const QDateTime& when = QDateTime::currentDateTime());

class frm_outsweep : public library::Form {
  Q_OBJECT
 public:
  explicit frm_outsweep(QWidget* owner = nullptr);
  ~frm_outsweep() override;

  QGroupBox* Frame1;
  std::vector<QRadioButton*> rb_val;
  library::CommandButton* btn_key;
  library::CommandButton* btn_exit;
  QTimer* Timer1;

  std::string temp_config_path;
  int32_t stepper_state = kIdle;
  std::array<float, kLevelCount> output_levels{};

  void enable_stepper_controls(bool on);
  // The first tick of Timer1: set-up and loop, until the window closes.
  void run_stepper();
  // 0 after a clean run; 1 when the configuration could not be saved or
  // restored, or no temporary file could be made.
  int exit_status() const { return status_; }

 protected:
  void form_load() override;
  bool close_requested() override;

 private:
  void lay_out();
  bool set_up();
  void serve_loop();
  void show_keypad();
  void set_level(int i);
  void end_step();
  void restore();
  void give_up(const std::string& text);

  int status_ = 0;
};

// The program: the window until it closes; returns the exit status.
int run();

}  // namespace tools::outsweep
