#pragma once
// The amplifier calibration dialog of the PEXO, PEXT, ROMB, ROMK, RONK, RONT
// and SOPT modules: the calibration type (and, for SOPT, the excitation
// frequency) in the channel's calibration flags, the full scale and the
// calibration values, and the zero, plus and minus steps ("CL<n>A/B/C") run
// in the wait box. The channel's calibration records as read at load are
// kept: leaving with steps still pending offers to restore them.

#include <QLabel>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_frame.h"
#include "link/words.h"

namespace dialogs {

// The calibration steps as bits of `pending_cal_steps`.
enum cal_step : int { step_zero = 1, step_plus = 2, step_minus = 4 };

// The type bits of type list entry `index` as masks of `layout`: 1 positive
// only, 2 load, 3 load and positive only, 4 mV/V, 5 mV/V and positive only,
// anything else none; SOPT always adds the load flag. A flag the layout has
// no bit for (mV/V in the older one) is never set.
int32_t cal_type_flags(std::string_view module, int index, const zlink::cal_flags::AmplifierLayout& layout);

// What the dialog shows for a module and its type bits T.
struct CalFields {
  bool zero_row = true;                // row 2: label, box and unit
  bool plus_unit = true;               // row 1's unit
  bool minus_row = true;               // row 3: label and box
  bool minus_unit = true;              // row 3's unit
  bool plus_button = false;            // "&Plus Calibration"
  bool minus_button = false;           // "&Minus Calibration"
  bool zero_button_own_place = false;  // above the plus button; else in its place
  std::string zero_caption;
  std::array<std::string, 3> row_captions;  // rows 1 to 3; "" keeps the caption
};
CalFields cal_fields(std::string_view module, int32_t type_flags, const zlink::cal_flags::AmplifierLayout& layout);

class frm_pexo : public DialogFrame {
  Q_OBJECT
 public:
  explicit frm_pexo(QWidget* owner = nullptr);

  std::vector<QLabel*> lb_title;      // 0 "Calibration Type", 1 "Excitation Frequency"
  std::vector<QListWidget*> ls_list;  // 0 calibration type, 1 excitation (SOPT)
  std::vector<QLabel*> lb_value;      // rows 0 to 3
  std::vector<library::TextBox*> txt_value;
  std::vector<QLabel*> lb_unit;
  std::vector<library::CommandButton*> btn_pexo_cal;  // 0 zero, 1 plus, 2 minus

  // Steps still to run (`cal_step` bits) before the channel counts as calibrated.
  int pending_cal_steps() const { return pending_cal_steps_; }
  // The value box whose text changed last: the one a leave writes.
  int changed_last() const { return changed_last_; }

 protected:
  void load_controls() override;
  void lay_out() override;
  bool may_leave(Leave how) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void read_load_time_values();
  void fill_lists();
  void select_from_cal_flags();
  void fill_rows();
  void set_tab_order();
  void place_rows(double row_top);
  void list_clicked();
  void show_cal_fields();
  void show_type_captions();
  int32_t cal_type_flags() const;
  bool load_type() const;
  int32_t composed_cal_flags() const;
  void value_changed(size_t row);
  void value_left(size_t row, float value);
  std::string value_command(size_t row) const;
  void calibrate(int k);
  std::string run_load_step(int k);
  std::string run_sequence(int& steps_done);
  bool confirm_leave_uncalibrated();
  void restore_load_time_values();

  std::string module_;
  zlink::cal_flags::AmplifierLayout layout_{};
  bool plus_edition_ = false;
  // The load-time values as the reply texts read.
  std::string plus_minus_scaling_, module_record_, cal_flags_text_, full_scale_;
  std::vector<std::string> constants_;  // "CC<n>A" on, 3 or 6 of them
  int32_t cal_flags_read_ = 0;
  int pending_cal_steps_ = 0;
  int changed_last_ = -1;
};

}  // namespace dialogs
