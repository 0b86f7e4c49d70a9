/*
 * Talks to the instrument over its own serial port and shows the units and readings of three
 * channels. form_load() opens the port and reads the units, while Timer1 drives timer_tick() for
 * the readings; both use send_and_wait(), which serves events during its wait. A tick or a close
 * can therefore arrive in the middle of an exchange: busy_ turns such a tick away, and ended_
 * breaks off the waits and loops. Failures and closes meet in end(), which acts once, closes the
 * port and calls the handler that quits the loop in run().
 */
#include "tools/linktour/frm_linktour.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "library/layout_kit.h"
#include "platform/boxes.h"
#include "platform/clock.h"

namespace tools::linktour {

namespace {

constexpr int kPollMs = 50;
constexpr double kWaitSeconds = 2.0;

bool ends_line(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// At 1400 ms the sum 3.4 rounds to 3, a wait of 1600 ms; at 1500 ms 3.5 goes to 4, the longest
// wait of 2500 ms; at 2500 ms 4.5 goes to 4, the shortest of 1500 ms.
uint32_t reply_deadline(uint32_t now_ms) {
  // nearbyint rounds half to even in the default rounding mode.
  double seconds = std::nearbyint(static_cast<double>(now_ms) / 1000.0 + kWaitSeconds);
  // Near the wrap the product exceeds 32 bits, and converting such a double straight to uint32_t
  // is undefined. The 64-bit step makes it a plain modulo: 4294967295 ms gives 4294969000, which
  // becomes 1704.
  return static_cast<uint32_t>(static_cast<uint64_t>(seconds * 1000.0));
}

// The unsigned difference is read as signed: 4294967295 against a deadline of 1704 gives -1705, so
// 1705 ms remain. This holds while the two times are less than 2^31 ms apart.
bool deadline_passed(uint32_t now_ms, uint32_t deadline) { return static_cast<int32_t>(now_ms - deadline) >= 0; }

frm_linktour::frm_linktour(QWidget* parent) : QWidget(parent) {
  setWindowTitle(" Zelm demo program");
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < 3; ++i) {
    auto* data = new QLabel(this);
    data->setFrameShape(QFrame::Box);
    data->setMinimumWidth(140);
    auto* unit = new QLabel(this);
    unit->setMinimumWidth(70);
    grid->addWidget(data, i, 0);
    grid->addWidget(unit, i, 1);
    lb_data.push_back(data);
    lb_unit.push_back(unit);
  }
  // As wide as the title bar needs to show the caption whole.
  setMinimumWidth(library::twips_to_pixels(library::caption_width(this)));
  Timer1 = new QTimer(this);
  Timer1->setInterval(kPollMs);
  connect(Timer1, &QTimer::timeout, this, &frm_linktour::timer_tick);
}

void frm_linktour::form_load() {
  Timer1->start();  // enabled from the start: its ticks may fall into the reads below
  unit_address = "A";
  try {
    MSComm1.setSettings("38400,n,8,1");
    MSComm1.setCommPort(1);
    MSComm1.setDTREnable(true);
    MSComm1.setEOFEnable(false);
    MSComm1.setHandshaking(0);
    MSComm1.setRTSEnable(true);
    MSComm1.setPortOpen(true);
    MSComm1.Output("\r");
  } catch (const platform::PortError& e) {
    Timer1->stop();
    platform::report_failure(e.what(), platform::kIconCritical);
    end(1);
    return;
  }
  // No exchange is running here, so a tick that is due may read the channels before the first
  // units request.
  platform::do_events();
  for (int n = 1; n <= 3 && !ended_; ++n) {
    std::optional<std::string> units = send_and_wait("UN" + std::to_string(n));
    if (units) lb_unit[static_cast<size_t>(n - 1)]->setText(QString::fromLatin1(*units));
  }
}

std::optional<std::string> frm_linktour::send_and_wait(const std::string& command) {
  if (ended_) return std::nullopt;
  busy_ = true;
  std::string reply;
  try {
    MSComm1.Output(unit_address + command + "\r");
    const uint32_t deadline = reply_deadline(platform::timeGetTime());
    while (!deadline_passed(platform::timeGetTime(), deadline)) {
      if (MSComm1.InBufferCount() != 0) {
        // A reply may arrive in several pieces; it counts as complete when the last byte received
        // so far ends a line.
        reply += MSComm1.Input();
        if (!reply.empty() && ends_line(reply.back())) {
          reply.pop_back();
          busy_ = false;
          return reply;
        }
      }
      platform::do_events();
      // A close served just now has closed the port: the wait ends here.
      if (ended_) return std::nullopt;
      MSComm1.wait_readable(1);
    }
  } catch (const platform::PortError& e) {
    // Cleared before fail(), which relies on the stopped timer and ended_ from then on.
    busy_ = false;
    fail(e.what());
    return std::nullopt;
  }
  busy_ = false;
  fail("Never saw a CarriageReturn from the Zelm series!\r\n    Sent:\"" + unit_address + command +
       "\"\r\nReceived:\"" + reply + "\"");
  return std::nullopt;
}

void frm_linktour::timer_tick() {
  if (busy_ || ended_) return;  // never a second exchange while one waits
  for (int n = 1; n <= 3 && !ended_; ++n) {
    std::optional<std::string> data = send_and_wait("DC" + std::to_string(n));
    if (data) lb_data[static_cast<size_t>(n - 1)]->setText(QString::fromLatin1(*data));
  }
}

void frm_linktour::fail(const std::string& text) {
  // Stopped before the box opens: busy_ is already false, so a tick served while the box is up
  // would start another exchange.
  Timer1->stop();
  platform::report_failure(text, 0);
  end(1);
}

void frm_linktour::closeEvent(QCloseEvent* event) {
  Timer1->stop();
  platform::do_events();
  if (MSComm1.PortOpen()) MSComm1.setPortOpen(false);
  // Changes nothing if the program has already ended, so a failure's status 1 survives a later
  // close.
  end(0);
  event->accept();
}

void frm_linktour::end(int status) {
  if (ended_) return;
  // Set before the port closes and the handler runs, so a nested call returns at the test above.
  ended_ = true;
  status_ = status;
  Timer1->stop();
  if (MSComm1.PortOpen()) MSComm1.setPortOpen(false);
  if (on_end_) on_end_();
}

int run() {
  frm_linktour w;
  QEventLoop loop;
  w.set_end_handler([&loop] { loop.quit(); });
  w.form_load();
  // A quit() before exec() has no effect, so an end during the load must be caught here or the
  // loop would never finish.
  if (w.ended()) return w.exit_status();
  w.show();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    w.move(screen->availableGeometry().center() - w.rect().center());
  loop.exec();
  return w.exit_status();
}

}  // namespace tools::linktour
