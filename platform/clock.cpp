/*
 * Reads the monotonic clock as a wrapping millisecond count and waits for a time, a descriptor or
 * Qt events. Hooks can replace the clock reading and Sleep, while the other waits run on real
 * time. The combined wait uses the plain descriptor wait as its fallback and as its final check.
 */
#include "platform/clock.h"

#include <poll.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

namespace platform {

namespace {
std::function<uint32_t()>& clock_hook() {
  static std::function<uint32_t()> h;
  return h;
}
std::function<void(uint32_t)>& sleep_hook() {
  static std::function<void(uint32_t)> h;
  return h;
}
}  // namespace

uint32_t timeGetTime() {
  if (auto& h = clock_hook()) return h();
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // Keeps the low 32 bits, so 4294967296 ms reads as 0; compare readings by difference, not by
  // size.
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void Sleep(uint32_t ms) {
  if (auto& h = sleep_hook()) return h(ms);
  if (ms == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void sleep_until(std::chrono::steady_clock::time_point end) {
  // The thread_local initialiser makes the call once per thread, as the slack belongs to the
  // calling thread. If it fails, the sleep still works, only less exactly.
  thread_local const bool precise = ::prctl(PR_SET_TIMERSLACK, 1UL) == 0;
  (void)precise;
  std::this_thread::sleep_until(end);
}

void do_events() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

uint32_t ms_until(uint32_t at) {
  if (clock_hook()) return 1;
  // The signed difference survives the wrap: at = 5 with the clock at 0xFFFFFFFB gives 10. It
  // holds for distances below 2^31 ms; anything further ahead reads as already past.
  const auto left = static_cast<int32_t>(at - timeGetTime());
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

bool wait_for_input(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  int r;
  // A signal that interrupts the poll restarts it, so it is not mistaken for a timeout.
  while ((r = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
  }
  return r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
}

// The event dispatcher sleeps until one of its sources is ready: the window
// system's connection, posted events, timers, and here the descriptor and a
// timer for the limit. It serves what woke it and returns.
bool wait_for_input_or_events(int fd, int ms) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return wait_for_input(fd, ms);
  bool arrived = false;
  std::optional<QSocketNotifier> input;
  if (fd >= 0) {
    input.emplace(static_cast<qintptr>(fd), QSocketNotifier::Read);
    QObject::connect(&*input, &QSocketNotifier::activated, [&] {
      arrived = true;
      // The notifier would keep firing while the input stays unread, so one report is enough.
      input->setEnabled(false);
    });
  }
  QTimer limit;
  limit.setSingleShot(true);
  limit.setTimerType(Qt::PreciseTimer);
  limit.start(ms);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // Another event may have ended the wait, so a zero-time poll picks up input the notifier has not
  // reported. False can come before the limit has passed.
  return fd >= 0 && (arrived || wait_for_input(fd, 0));
}

void set_clock_hook(std::function<uint32_t()> now) { clock_hook() = std::move(now); }
void set_sleep_hook(std::function<void(uint32_t)> sleep) { sleep_hook() = std::move(sleep); }

}  // namespace platform
