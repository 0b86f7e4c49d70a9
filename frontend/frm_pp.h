#pragma once
// The data file viewer "Display Data": asks for a CSV data file once it is
// up and shows its whole text, as stored, in a read-only box that scrolls
// both ways. Cancelling the file choice closes it. A file that cannot be
// opened after "Retry opening?" was cancelled leaves the box empty and the
// viewer open.

#include <QPlainTextEdit>
#include <QTimer>
#include <string>

#include "library/form.h"

namespace ostrel {

// The text the viewer shows for a file: each line followed by CR LF ("" when
// the file cannot be opened).
std::string data_file_text(const std::string& path);

class frm_pp : public library::Form {
  Q_OBJECT
 public:
  explicit frm_pp(QWidget* owner = nullptr);

  QPlainTextEdit* rt_out;
  library::CommandButton* btn_exit;
  QTimer* tmr_exit;

 protected:
  void form_load() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void timer_tick();
  void lay_out();
};

}  // namespace ostrel
