#pragma once
// The calculated channel dialog (CALC channels): the calculation type in the
// channel's `cal_flags` word, the user-defined program in reverse Polish
// notation (the RPN string, kept in the channel's module record "@B"), the
// three calculation constants and the full scale.

#include <QLabel>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_frame.h"

namespace dialogs {

// The entries of the type list and the type code of each position (-1 past
// the last entry): the formulas of a channel without a module left out.
struct CalcTypeList {
  std::vector<std::string> names;
  std::array<int16_t, 27> codes{};
};
CalcTypeList calc_type_list(bool channel_1_none, bool channel_2_none);

// The characters an RPN string may hold on firmware `version`, and the key
// list that explains them, one line a key (17, 22 or 23 lines).
std::string rpn_allowed_characters(std::string_view version);
std::vector<std::string> rpn_key_lines(std::string_view version);

// True when `text` is a program the instrument can run without its stack
// overflowing (at most 5 values) or an operator finding too few values, of
// at most 11 characters, all of them allowed. The depth left at the end is
// the instrument's business.
bool rpn_is_valid(std::string_view text, std::string_view allowed);

class frm_calc : public DialogFrame {
  Q_OBJECT
 public:
  explicit frm_calc(QWidget* owner = nullptr);

  QLabel* lb_calc_type;
  QListWidget* ls_calc_type;
  QLabel* lb_rpn_string;
  library::TextBox* txt_rpn;
  QLabel* lb_rpn;
  QLabel* lb_fs;
  library::TextBox* txt_fs;
  QLabel* lb_calc;
  std::vector<QLabel*> lb_const;
  std::vector<library::TextBox*> txt_input;

  std::array<int16_t, 27> calc_type_codes{};
  std::string rpn_allowed_chars;

 protected:
  void load_controls() override;
  void lay_out() override;

 private:
  void fill_type_list();
  void read_type();
  void read_rpn();
  void enable_rpn(int code);
  void type_chosen(int position);
  bool rpn_key_refused(const QString& typed);
  void rpn_changed();
  void rpn_left();

  std::vector<std::string> key_lines_;
  bool busy_ = false;  // a type change is being handled
};

}  // namespace dialogs
