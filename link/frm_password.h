#pragma once
// The password dialog: one entry field ("Enter password") or, in change
// mode, three ("Current password", "New password", "Retype New password").
// Every character shows as "*". It reads its mode and caption from the
// password driver and leaves what the user confirmed there.

#include <QLabel>
#include <vector>

#include "library/form.h"
#include "library/text_box.h"

namespace zlink {

class frm_password : public library::Form {
  Q_OBJECT
 public:
  explicit frm_password(QWidget* owner = nullptr);

  std::vector<QLabel*> lb_title;
  std::vector<library::TextBox*> txt_password;
  library::CommandButton* btn_ok;
  library::CommandButton* btn_cancel;

 protected:
  void form_load() override;

 private:
  void lay_out(bool change_mode);
  void on_ok();
  // Checks of a new password; true when the dialog may close with it.
  bool new_password_accepted();
};

}  // namespace zlink
