#pragma once
// The "Save Options" dialog of the data-save options (module data_dir).

#include <QCheckBox>
#include <QLabel>
#include <string>

#include "library/form.h"
#include "library/text_box.h"

namespace library {

class frm_data_dir : public Form {
  Q_OBJECT
 public:
  frm_data_dir();
  ~frm_data_dir() override;

  QLabel* lb_desc = nullptr;
  CommandButton* btn_fn = nullptr;
  QLabel* lb_save_rate = nullptr;
  TextBox* txt_save_rate = nullptr;
  QCheckBox* cb_specify = nullptr;
  QCheckBox* cb_event_save = nullptr;
  QCheckBox* cb_logic_io = nullptr;
  CommandButton* btn_cancel = nullptr;
  CommandButton* btn_exit = nullptr;

  // The path the data goes to: folder, separator, base name.
  const std::string& chosen_path() const { return path_; }
  // "" or the first reason why the entries cannot be taken.
  std::string validate_save_options() const;

  // The dialog shown while it is up (tests), else nullptr.
  static frm_data_dir* shown();

 protected:
  void form_load() override;
  void form_unload() override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Form_Resize();
  void describe_save_path();
  void cb_event_save_Click();
  void cb_logic_io_Click();
  void apply_interlocks(bool touch_logic_io);
  void btn_fn_Click();
  void btn_exit_Click();
  void set_check_caption(QCheckBox* box, const std::string& caption);

  std::string path_;
  bool built_ = false;
  bool laying_out_ = false;
};

}  // namespace library
