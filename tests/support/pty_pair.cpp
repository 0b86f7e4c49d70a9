/*
 * Opens a pseudo-terminal, puts it in raw mode and gives the test timed reads and complete writes
 * on the master side. The master does not block, so each transfer waits in poll instead. Both
 * reads work to a fixed deadline and return what they have when it passes or the line fails.
 */
#include "tests/support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace zelm_test {

PtyPair::PtyPair() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return;
  }
  slave_path_ = ::ptsname(master_);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  termios tio{};
  // The terminal settings are made through a short-lived open of the slave; they stay with the
  // terminal while the master is open.
  int s = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s >= 0 && ::tcgetattr(s, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(s, TCSANOW, &tio);
  }
  if (s >= 0) ::close(s);
}

PtyPair::~PtyPair() { close_master(); }

void PtyPair::close_master() {
  if (master_ >= 0) ::close(master_);
  // The -1 ends the loops in write and the reads, and lets the destructor call this again without
  // effect.
  master_ = -1;
}

void PtyPair::write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && master_ >= 0) {
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      // The terminal's buffer is full: wait up to 10 ms for room, then try the rest.
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 10);
    }
  }
}

std::string PtyPair::read(int ms, size_t max) {
  std::string out;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (master_ >= 0 && out.size() < max) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{master_, POLLIN, 0};
    // A time-out or an interrupted poll goes back to the deadline check above.
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    // Never reads past `max`: for 5000, a full buffer of 4096 leaves at most 904 for the next
    // read.
    ssize_t n = ::read(master_, buf, std::min(sizeof buf, max - out.size()));
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::string PtyPair::read_until(const std::string& end_text, int ms) {
  std::string out;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The whole text is searched each time, so an end text split over two reads is found. Bytes that
  // came after it in the same read are returned too.
  while (master_ >= 0 && out.find(end_text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

}  // namespace zelm_test
