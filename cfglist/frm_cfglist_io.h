#pragma once
// The logic I/O sheet: the input actions and output events of the three
// channels and the system patterns of the listed file, bit by bit. It reads
// the file again itself; shown to be printed, it prints itself at the first
// tick of its timer and closes.

#include <QLabel>
#include <QTimer>
#include <vector>

#include "cfglist/io_sheet.h"
#include "library/form.h"
#include "library/shapes.h"

namespace cfglist {

class frm_cfglist_io : public library::Form {
  Q_OBJECT
 public:
  explicit frm_cfglist_io(QWidget* owner = nullptr);

  QLabel* lb_filename = nullptr;
  std::vector<QLabel*> lb_title;  // the eight column headings
  std::vector<QLabel*> lb_ia_title;
  std::vector<QLabel*> lb_ia_value;
  std::vector<QLabel*> lb_oe_title;
  std::vector<QLabel*> lb_oe_value;
  std::vector<QLabel*> lb_sp_title;
  std::vector<QLabel*> lb_sp_value;
  std::vector<QLabel*> lb_spo_title;
  std::vector<QLabel*> lb_spo_value;
  std::vector<library::Line*> ln_line;  // the dividing line, then the channel rules
  QTimer* tmr_io = nullptr;

  // False when the sheet was to print and its print failed or was cancelled.
  bool printed() const { return printed_; }
  const IoSheet& sheet() const { return sheet_; }

  // The sheet shown while it exists (tests), else nullptr.
  static frm_cfglist_io* current();

 protected:
  void form_load() override;
  void form_unload() override;

 private:
  void lay_out(int patterns);
  void decode_io_lines();
  void tmr_io_Timer();

  IoSheet sheet_;
  bool printed_ = true;
};

}  // namespace cfglist
