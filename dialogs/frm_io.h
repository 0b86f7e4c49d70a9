#pragma once
// The channel logic I/O dialog: for each input action of the channel, the
// logic I/O bits that trigger it (IA rows), and for each output event, the
// logic outputs and internal matrix bits it sets (OE rows), each bit a
// button of a grid. A click writes its row at once.

#include <QGroupBox>
#include <QLabel>
#include <vector>

#include "dialogs/bit_grid.h"
#include "dialogs/dialog_frame.h"

namespace dialogs {

class frm_io : public DialogFrame {
  Q_OBJECT
  BitGrid ia_{16};
  BitGrid oe_{12};

 public:
  explicit frm_io(QWidget* owner = nullptr);

  QGroupBox* fr_input_actions;
  QGroupBox* fr_output_events;
  std::vector<library::CommandButton*>& btn_ia = ia_.buttons;  // row x 16 + column
  std::vector<library::CommandButton*>& btn_oe = oe_.buttons;  // row x 12 + column
  std::vector<QLabel*>& lb_ia = ia_.row_labels;
  std::vector<QLabel*>& lb_oe = oe_.row_labels;
  std::vector<QLabel*>& lb_ia_top = ia_.headings;
  std::vector<QLabel*>& lb_oe_top = oe_.headings;
  std::vector<QLabel*>& lb_ia_line_number = ia_.column_numbers;
  std::vector<QLabel*>& lb_oe_line_number = oe_.column_numbers;

  // The input-action rows in use (8 CALC, 11 WEPI, else 10).
  int input_rows() const { return input_rows_; }

 protected:
  void load_controls() override;

 private:
  void build_grids();
  void size_window();
  void read_io_matrix();
  void set_tab_order();
  void bit_clicked(BitGrid& grid, const char* key, int index);

  int input_rows_ = 0;
};

}  // namespace dialogs
