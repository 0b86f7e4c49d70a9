#pragma once
// The protocol demonstration: one window that opens serial port 1 itself,
// reads the units text of the three channels once and then shows their
// current data, polled every 50 ms. None of the suite's link code: its own
// port, its own line framing (unit ID, command, CR) and its own reply wait.

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace tools::linktour {

// The deadline of one exchange on the monotonic millisecond clock: the
// whole second nearest `now_ms` + 2 s (half to even), so a wait lasts 1.5
// to 2.5 s. Counted modulo 2^32 like the clock; `deadline_passed` compares
// across the wrap.
uint32_t reply_deadline(uint32_t now_ms);
bool deadline_passed(uint32_t now_ms, uint32_t deadline);

class frm_linktour : public QWidget {
  Q_OBJECT
 public:
  explicit frm_linktour(QWidget* parent = nullptr);

  std::vector<QLabel*> lb_data;  // replies of "DC1" to "DC3"
  std::vector<QLabel*> lb_unit;  // replies of "UN1" to "UN3"
  QTimer* Timer1;
  platform::SerialPort MSComm1;
  std::string unit_address = "A";

  // The window's load: port set-up, a bare CR, the units texts. A port that
  // will not open shows the platform's error box and ends the program.
  void form_load();
  // One exchange: the reply without its line end, or nothing when the
  // program has ended meanwhile (a time-out, a port failure, a close).
  std::optional<std::string> send_and_wait(const std::string& command);

  bool ended() const { return ended_; }
  int exit_status() const { return status_; }
  // Called once when the program ends.
  void set_end_handler(std::function<void()> handler) { on_end_ = std::move(handler); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void timer_tick();
  void end(int status);
  void fail(const std::string& text);

  bool busy_ = false;  // an exchange is running: a tick now is skipped
  bool ended_ = false;
  int status_ = 0;
  std::function<void()> on_end_;
};

// The whole program: loads and shows the window and serves it until the
// program ends; returns the exit status (0 after a close of the window).
int run();

}  // namespace tools::linktour
