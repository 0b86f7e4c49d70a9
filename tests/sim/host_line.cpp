/*
 * Opens a terminal device without blocking and turns every wait into a poll with a time limit, so
 * a silent line cannot hang a read. The reading methods differ in when they stop: at the end of a
 * period, after one read, or at a line end. ask joins a write to a line read, so bytes left over
 * from an earlier reply would be taken as the start of the next one. Failures to open or write are
 * reported to the running test and do not throw.
 */
#include "tests/sim/host_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace sim_test {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as no limit at all.
int ms_left(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

HostLine::HostLine(const std::string& path) {
  // O_NOCTTY keeps the device from becoming the test program's controlling terminal.
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    ADD_FAILURE() << "cannot open " << path;
    // ADD_FAILURE does not stop the test, so the object lives on with fd_ at -1 and the destructor
    // skips the close.
    return;
  }
  // Raw mode turns off echo and the translation of CR and LF, so bytes pass unchanged both ways.
  termios tio{};
  ::tcgetattr(fd_, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(fd_, TCSANOW, &tio);
}

HostLine::~HostLine() {
  if (fd_ >= 0) ::close(fd_);
}

void HostLine::write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the rest is sent in further rounds. When the
    // device is full (EAGAIN), poll waits up to 10 ms for room.
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN) {
      ADD_FAILURE() << "write to the line failed";
      return;
    }
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, 10);
  }
}

std::string HostLine::read_for(int ms) {
  std::string out;
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (ms_left(end) > 0) {
    pollfd p{fd_, POLLIN, 0};
    // A time-out or an interrupted poll returns to the loop test, which decides whether time is
    // left.
    if (::poll(&p, 1, ms_left(end)) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::string HostLine::read_some(int ms) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return "";
  char buf[4096];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

std::string HostLine::read_line(int ms) {
  std::string out;
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (out.empty() || (out.back() != '\r' && out.back() != '\n')) {
    int left = ms_left(end);
    if (left == 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) continue;
    char c;
    // One byte at a time, so whatever follows the line end stays in the device for the next call.
    ssize_t n = ::read(fd_, &c, 1);
    if (n <= 0) break;
    out += c;
  }
  return out;
}

std::string HostLine::ask(const std::string& line, int ms) {
  write(line);
  std::string reply = read_line(ms);
  if (!reply.empty() && (reply.back() == '\r' || reply.back() == '\n')) reply.pop_back();
  return reply;
}

bool HostLine::hung_up(int ms) {
  pollfd p{fd_, POLLIN, 0};
  // Nothing to report within the time means the line is still open.
  if (::poll(&p, 1, ms) <= 0) return false;
  if (p.revents & (POLLHUP | POLLERR)) return true;
  char c;
  // If the far side is alive, this test consumes one byte of its data.
  return ::read(fd_, &c, 1) <= 0;
}

}  // namespace sim_test
