#pragma once
// The remote keypad: the instrument's two display lines, read over and over,
// and sixteen buttons that press its front-panel keys (+CAL and -CAL stay on
// while their button is held). Presses wait in a ring of commands and go out
// one per pass between the display reads, so the display keeps updating.

#include <QLabel>
#include <QTimer>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "library/form.h"

namespace zlink {

// The queue of key commands: 300 entries, so at most 299 waiting.
class key_ring {
 public:
  static constexpr int16_t kSize = 300;
  // False (and nothing stored) when 299 keys already wait.
  bool queue_key(const std::string& command);
  // The oldest waiting command; only when waiting() > 0.
  std::string next_queued_key();
  int waiting() const { return (write_ - read_ + kSize) % kSize; }
  bool empty() const { return write_ == read_; }
  void clear() { write_ = read_ = 0; }
  // For tests of the wrap.
  void set_indices(int16_t write, int16_t read) { write_ = write, read_ = read; }

 private:
  std::array<std::string, kSize> entries_;
  int16_t write_ = 0;
  int16_t read_ = 0;
};

// A display line as shown: the instrument's symbol codes 1 to 7 become
// degree and superscript signs, other unprintable characters "?".
std::string display_text(const std::string& text);

class frm_key : public library::Form {
  Q_OBJECT
 public:
  explicit frm_key(QWidget* owner = nullptr);

  std::vector<QLabel*> lb_data;
  std::vector<library::CommandButton*> btn_key;
  QLabel* lb_info;
  library::CommandButton* btn_exit;
  QTimer* Timer1;

  const key_ring& ring() const { return ring_; }

 protected:
  void form_load() override;

 private:
  void lay_out();
  void place_keys(double cell);
  void show_technician_keys();
  void key_clicked(int element);
  void cal_pressed(int element);
  void cal_released();
  void queue(const std::string& command);
  void timer_tick();
  void read_display_line(int line);
  void send_next_key();
  void set_info(const std::string& text);

  key_ring ring_;
  bool exit_requested_ = false;
};

}  // namespace zlink
