#pragma once
// The analog output sources dialog: which channel drives each of the
// instrument's two analog outputs. It belongs to no channel; "E&xit" is its
// only way out.

#include <QGroupBox>
#include <vector>

#include "dialogs/dialog_frame.h"

namespace dialogs {

class frm_anachn : public DialogFrame {
  Q_OBJECT
 public:
  explicit frm_anachn(QWidget* owner = nullptr);

  std::vector<QGroupBox*> fr_ana;
  // Element i: analog output i / 3 + 1 driven by channel i % 3 + 1.
  std::vector<QRadioButton*> rb_chn1;

 protected:
  void load_controls() override;

 private:
  std::vector<QRadioButton*> output_group(int output) const;
  void read_source(int output);
  void source_chosen(int element);
};

}  // namespace dialogs
