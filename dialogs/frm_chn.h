#pragma once
// The channel settings dialog: high and low limits with their hysteresis,
// the units text, the input filter, the display resolution, the data the
// limits are checked against, and the flag bits of the channel's limit
// control byte (LC) and key and display byte (CK).

#include <QGroupBox>
#include <QLabel>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialog_frame.h"

namespace dialogs {

// The filter list's last entry for a module type: "NONE" for FOMY and WEPI,
// "1000 Hz" for RONT, "200 Hz" for every other module.
std::string top_filter_name(const std::string& module);
// The units text as sent: characters 32 to 126 only, at most 5 of them.
std::string units_text(const std::string& typed);

class frm_chn : public DialogFrame {
  Q_OBJECT
 public:
  explicit frm_chn(QWidget* owner = nullptr);

  std::vector<QLabel*> lb_box;                // 0 High Limit, 1 High Hyst., 2 Low Limit, 3 Low Hyst.
  std::vector<library::TextBox*> txt_input;   // HL, LL, HH, LH
  QLabel* Label4;
  library::TextBox* txt_unit;
  QGroupBox* fr_limit_data;
  std::vector<QRadioButton*> rb_limit_data;
  QLabel* lb_filter;
  QListWidget* ls_filter;
  QLabel* lb_display;
  QListWidget* ls_display;
  std::vector<QCheckBox*> cb_stuff;

 protected:
  void load_controls() override;
  void lay_out() override;

 private:
  void fill_filter_list();
  void fill_display_list();
  void read_limit_control();
  void read_key_display();
  void read_filter();
  void write_limit_and_key_flags();
  void write_filter(int index);
  void write_units();

  int32_t lc_read_ = 0;  // the words as read at load, for fields without an entry
  int32_t ck_read_ = 0;
};

}  // namespace dialogs
