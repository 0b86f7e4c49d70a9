#pragma once
// The configuration transfer window: a small window that shows which file
// goes which way while the configuration is saved from or programmed into
// the instrument. It asks for the file when it was given none, runs the
// transfer on the first tick of its timer (once its modal show is up), and
// unloads itself when done. It hides itself while the file dialog is up;
// hiding does not end its modal show.

#include <QLabel>
#include <QTimer>
#include <string>

#include "library/form.h"

namespace ostrel {

// What a transfer did: whether it ran (a file was chosen) and whether it
// failed (the link reported an error, the upload refused the file, or the
// download could not write it).
struct transfer_outcome {
  bool ran = false;
  bool failed = false;
  std::string file;
};

class frm_filezelm : public library::Form {
  Q_OBJECT
 public:
  explicit frm_filezelm(QWidget* owner = nullptr);

  QLabel* lb_main;
  QTimer* tmr_start;

  // The file ("" asks for one) and the direction (true: file to instrument).
  void set_data(const std::string& file, bool upload);
  const transfer_outcome& outcome() const { return outcome_; }

 protected:
  void form_load() override;

 private:
  void timer_tick();
  void run_transfer();
  std::string chosen_file();

  std::string file_;
  bool upload_ = false;
  transfer_outcome outcome_;
};

}  // namespace ostrel
