#pragma once
// The frequency input calibration dialog (FOMY module): the full scale, the
// calibration point (a transducer value at a transducer frequency) and the
// module's input options in the channel's `cal_flags` word. Every write is
// followed by the recompute step "CL<n>A".

#include <QGroupBox>
#include <QLabel>
#include <cstdint>
#include <vector>

#include "dialogs/dialog_frame.h"

namespace dialogs {

// The word written for the dialog's choices: the kept bits of `copy`, the
// three flags and the input type. An input type of -1 (the value read had
// no entry) keeps the field of `copy`; bit 27 is always written 0.
int32_t fomy_word(int32_t copy, bool inverted, bool filtered, int input_type, bool lowest_001);

class frm_fomy : public DialogFrame {
  Q_OBJECT
 public:
  explicit frm_fomy(QWidget* owner = nullptr);

  std::vector<QLabel*> lb_value;             // 0 Full Scale, 1 Xdcr Frequency, 2 Xdcr Value
  std::vector<library::TextBox*> txt_value;  // 0 FS, 1 CC A, 2 CC B
  std::vector<QLabel*> lb_unit;              // 0, 1 the channel's units, 2 "Hz"
  QLabel* lb_eq;
  std::vector<QCheckBox*> cb_flag;  // 0 inverted polarity, 1 filtered
  QLabel* lb_threshold;
  QListWidget* ls_threshold;
  QGroupBox* fr_zero_return;
  std::vector<QRadioButton*> rb_zero_return;  // 0 1% of FS, 1 0.01% of FS

 protected:
  void load_controls() override;

 private:
  void read_flags();
  void write_frequency_input_flags();
  void recompute();
  void full_scale_written();

  int32_t copy_ = 0;  // the channel's word as read, then as last written
};

}  // namespace dialogs
