#pragma once
// The calibration dialogs' tests: a channel with a chosen module, firmware
// and calibration flags, and a watch on the wait box that records each box
// it sees (caption, prompt, command) and whether the dialog was disabled
// meanwhile.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "library/frm_wait.h"
#include "library/wait.h"
#include "tests/dialogs/dialog_fixture.h"

namespace zelm_test {

using Lines = std::vector<std::string>;

class CalibrationFixture : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    dialogs::skip_restore_prompt = false;
  }
  sim::Unit& unit() { return line.unit('A'); }

  // Channel 1 holds `module` with calibration flags `cal_flags`, on a unit
  // that identifies itself as `identity`; the main window selects it.
  void channel_1(const std::string& module, const std::string& cal_flags,
                 const std::string& identity = "Model Z32A v7.5") {
    unit().set_identity(identity);
    reidentify();
    unit().set_module_type(1, module);
    unit().set_param("CF1", cal_flags);
    select(1);
  }
};

class WaitWatch {
 public:
  // `dialog` is the window that should stay disabled while a box is shown;
  // `on_box` (optional) runs once for each box, while it is shown.
  explicit WaitWatch(QWidget* dialog, std::function<void()> on_box = nullptr)
      : dialog_(dialog), on_box_(std::move(on_box)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }

  // "caption|prompt|command" of each box seen, in order.
  Lines boxes;
  bool dialog_enabled_meanwhile = false;

 private:
  void poll() {
    library::frm_wait* box = library::wait_box_window();
    if (!box || !box->isVisible()) {
      showing_ = false;
      return;
    }
    if (dialog_ && dialog_->isEnabled()) dialog_enabled_meanwhile = true;
    // Boxes that follow each other at once differ in their command.
    std::string seen = library::wait_caption() + "|" + library::wait_prompt() + "|" + library::wait_command();
    if (showing_ && seen == boxes.back()) return;
    showing_ = true;
    boxes.push_back(seen);
    if (on_box_) on_box_();
  }

  QWidget* dialog_;
  std::function<void()> on_box_;
  QTimer timer_;
  bool showing_ = false;
};

// A point of `window` with no control under it.
inline QPoint background_point(const QWidget& window) {
  for (int y = 2; y < window.height(); y += 4)
    for (int x = 2; x < window.width(); x += 4)
      if (!window.childAt(x, y)) return {x, y};
  ADD_FAILURE() << "no free point in the window";
  return {};
}

}  // namespace zelm_test
