#pragma once
// The system options dialog: the instrument's system options word (SS), its
// power-up settings and system flags, and the display contrast (CT). It
// belongs to no channel; "E&xit" and the close box leave it.

#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialog_frame.h"

namespace dialogs {

// Whether "S&tate Machine Active" and "Serial Line End==LF" are shown for a
// firmware version (compared as a number).
bool shows_state_machine(const std::string& version);
bool shows_line_feed_end(const std::string& version);

class frm_ss : public DialogFrame {
  Q_OBJECT
 public:
  explicit frm_ss(QWidget* owner = nullptr);

  QGroupBox* fr_power_up;
  std::vector<QLabel*> lb_pu;       // 0 data, 1 view, 2 channel
  std::vector<QListWidget*> ls_pu;  // 0 data, 1 view, 2 channel
  std::vector<QCheckBox*> cb_pu;    // 0 test mode, 1 no logo
  std::vector<QCheckBox*> cb_ss;    // plus sign, max/mins, limits, backlight, state machine, LF
  QLabel* lb_contrast;
  QSlider* sl_contrast;

  void read_system_options();
  void write_system_options();

 protected:
  void load_controls() override;
  void lay_out() override;

 private:
  void contrast_moved(int value);
  void show_contrast();

  int32_t ss_read_ = 0;   // the word as read, for fields without an entry
  int32_t contrast_ = 0;  // CT as read, then as the user set it
};

}  // namespace dialogs
