#pragma once
// The window of the splash screen (module splash).

#include <QLabel>
#include <QTimer>
#include <string>

#include "library/canvas.h"
#include "library/form.h"

namespace library {

class frm_splash : public Form {
  Q_OBJECT
 public:
  frm_splash();
  ~frm_splash() override;

  PictureBox* pic_logo = nullptr;
  PictureBox* pic_device = nullptr;
  QTimer Timer1;
  QLabel* lb_program_name = nullptr;
  QLabel* lb_version = nullptr;
  QLabel* lb_description = nullptr;
  QLabel* lb_copyright = nullptr;

  // The splash while it is shown (tests), else nullptr.
  static frm_splash* shown();

 protected:
  void form_load() override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool load_splash_picture(const std::string& name, PictureBox* box);
  void place_splash_label(QLabel* label, const std::string& text, QLabel* above, QWidget* left_of);
  void place_logo(bool device_shown);
};

}  // namespace library
