#pragma once
// "Change Graphing Limits": the chart settings of every row of the channel
// table at once (upper and lower limit, graphed or not, in which colour) and
// the chart's sweep length. OK checks the entries in order, writes them into
// the table and stores them; Cancel closes without storing. Each row's edit
// button hands its unit over to the main front end or asks for an
// efficiency row's multiplier.
//
// The grid has one line per shown row and scrolls when it is taller than
// the screen; the buttons at its right stay in view.

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <cstdint>
#include <string>
#include <vector>

#include "library/canvas.h"
#include "library/form.h"
#include "library/text_box.h"

namespace busdeck {

class frm_485;

// A limit typed in a number box (checked numeric) in single precision; one
// beyond its range is an infinity.
float limit_value(const std::string& text);

class frm_limit : public library::Form {
  Q_OBJECT
 public:
  frm_limit(QWidget* owner, frm_485& deck);

  void cb_graphit_click(size_t i);
  void btn_ostrel_click(size_t i);
  void btn_ok_click();
  void btn_cancel_click();
  // Every row's controls and band in its colour (palette index 7 when none).
  void paint_limit_rows();

  std::vector<QLabel*> lb_title;
  std::vector<QLabel*> lb_name, lb_full_scale;
  std::vector<library::TextBox*> txt_ulimit, txt_llimit;
  std::vector<QCheckBox*> cb_graphit;
  std::vector<library::CommandButton*> btn_ostrel;
  library::CommandButton* btn_ok = nullptr;
  library::CommandButton* btn_cancel = nullptr;
  QLabel* lb_sec_per_screen = nullptr;
  library::TextBox* txt_sec_per_screen = nullptr;
  // The grid's surface, which keeps the rows' bands, and its scroller.
  library::PictureBox* sheet = nullptr;
  QScrollArea* scroller = nullptr;

  std::vector<int16_t> row_colours;  // one per table row; 0: not graphed

 protected:
  void form_load() override;

 private:
  void load_row(size_t i, double top);
  void size_window(double grid_bottom);
  // Refuses the entry: the message, the focus in `box`.
  void refuse(const std::string& text, QWidget* box);

  frm_485& deck_;
  bool loading_ = false;
};

}  // namespace busdeck
