#pragma once
// The chart settings of one row of the channel table (the row the main
// window's `selected_channel` names): its upper and lower limit and whether
// it is graphed, in a colour drawn at random. OK refuses a limit that is no
// number, then writes the row and stores it; Cancel closes. The edit button
// hands the row's unit over to the main front end or asks for an
// efficiency row's multiplier.

#include <QCheckBox>
#include <QLabel>
#include <cstdint>
#include <vector>

#include "library/form.h"
#include "library/text_box.h"

namespace busdeck {

class frm_485;

class frm_limit2 : public library::Form {
  Q_OBJECT
 public:
  frm_limit2(QWidget* owner, frm_485& deck);

  void cb_graphit_click();
  void btn_ostrel_click();
  void btn_ok_click();
  void btn_cancel_click();

  std::vector<QLabel*> lb_title;
  std::vector<library::TextBox*> txt_input;  // full scale, upper, lower
  QCheckBox* cb_graphit = nullptr;
  library::CommandButton* btn_ostrel = nullptr;
  library::CommandButton* btn_cancel = nullptr;
  library::CommandButton* btn_ok = nullptr;

  int16_t row_colour = 0;  // palette index; 0: not graphed

 protected:
  void form_load() override;

 private:
  frm_485& deck_;
  bool loading_ = false;
};

}  // namespace busdeck
