#pragma once
// The unit-ID chooser: to talk to another unit on the same line, it
// disconnects, lets the user pick a letter, and on Exit stores it and
// connects again with it. Only Exit closes it.

#include <QListWidget>

#include "library/form.h"

namespace zlink {

class frm_id : public library::Form {
  Q_OBJECT
 public:
  explicit frm_id(QWidget* owner = nullptr);

  QListWidget* ls_id = nullptr;
  library::CommandButton* btn_exit = nullptr;

  void btn_exit_click();

 protected:
  void form_load() override;
};

}  // namespace zlink
