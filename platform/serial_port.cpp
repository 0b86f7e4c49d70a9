/*
 * Drives a serial line through a non-blocking descriptor. Opening maps the port number to a device
 * path, takes exclusive use, applies line settings and modem lines, and registers a closer so that
 * a program end releases the device. Input drains what has arrived without waiting, while Output
 * waits for room until the whole text is written. The settings text, DTR and RTS are stored in the
 * object, so they can be set before the port is open.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/end_program.h"
#include "platform/serial_baud.h"

namespace platform {

namespace {

// Gives up the exclusive use before closing: a pseudo-terminal keeps the
// flag while its other side is open, so a reopen (Retry) would be refused.
void close_device(int fd) {
  ::ioctl(fd, TIOCNXCL);
  ::close(fd);
}

// A pseudo-terminal refuses modem-control and rate requests; those refusals
// are not errors of the link.
bool refused_by_device(int err) { return err == ENOTTY || err == EINVAL || err == EIO; }

struct LineSettings {
  int32_t baud = 9600;
  char parity = 'n';
  int data_bits = 8;
  int stop_bits = 1;
};

// Splits "baud,parity,data,stop" at the commas; a field left out keeps its default. "19200,E,7"
// gives 19200, 'e', 7 data bits and 1 stop bit.
LineSettings parse_settings(const std::string& s) {
  LineSettings out;
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  auto num = [](const std::string& t, int fallback) {
    int v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // Text that does not start with a number, zero and negative values all give the fallback.
    // from_chars skips no blanks, so " 7" falls back too.
    return (r.ec == std::errc() && v > 0) ? v : fallback;
  };
  if (!parts.empty()) out.baud = num(parts[0], 9600);
  if (parts.size() > 1 && !parts[1].empty()) out.parity = static_cast<char>(std::tolower(parts[1][0]));
  if (parts.size() > 2) out.data_bits = num(parts[2], 8);
  if (parts.size() > 3) out.stop_bits = num(parts[3], 1);
  return out;
}

}  // namespace

std::string com_device(int n) {
  std::string var = "ZELM_COM" + std::to_string(n);
  // A non-empty environment variable wins over the built-in mapping, for numbers outside 1 to 32
  // as well.
  if (const char* v = std::getenv(var.c_str()); v && *v) return v;
  if (n >= 1 && n <= 16) return "/dev/ttyS" + std::to_string(n - 1);
  // Each range restarts at device 0: port 17 is /dev/ttyUSB0 and port 25 is /dev/ttyACM0.
  if (n >= 17 && n <= 24) return "/dev/ttyUSB" + std::to_string(n - 17);
  if (n >= 25 && n <= 32) return "/dev/ttyACM" + std::to_string(n - 25);
  return {};
}

bool com_device_exists(int n) {
  const std::string path = com_device(n);
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

SerialPort::SerialPort() = default;

SerialPort::~SerialPort() {
  if (fd_ >= 0) {
    // The closer captures this object, so it must leave the list before the object is gone.
    unregister_closer(this);
    close_device(fd_);
  }
}

std::string SerialPort::device_path() const { return com_device(comm_port_); }

void SerialPort::setCommPort(int16_t n) {
  if (PortOpen()) throw PortError("Operation valid only when the port is closed");
  comm_port_ = n;
}

void SerialPort::setSettings(const std::string& s) {
  settings_ = s;
  // New settings text overrides a rate given earlier through set_baud.
  exact_baud_ = 0;
  if (PortOpen()) apply_line_settings();
}

void SerialPort::setPortOpen(bool open) {
  if (open == PortOpen()) {
    if (open) throw PortError("Port already open");
    return;
  }
  if (!open) {
    unregister_closer(this);
    close_device(fd_);
    fd_ = -1;
    return;
  }
  std::string path = device_path();
  if (path.empty()) throw PortError("Invalid port number");
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line from
  // becoming the controlling terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT || err == ENXIO || err == ENODEV) throw PortError("Invalid port number");
    if (err == EBUSY) throw PortError("Port already open");
    throw PortError(std::string("Could not open ") + path + ": " + std::strerror(err));
  }
  // flock holds against root too, whom TIOCEXCL does not stop.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    throw PortError("Port already open");
  }
  if (::ioctl(fd, TIOCEXCL) != 0 && !refused_by_device(errno)) {
    ::close(fd);
    throw PortError("Port already open");
  }
  // The two apply calls below work on fd_, so it has to be set before them.
  fd_ = fd;
  exact_baud_ = 0;
  apply_line_settings();
  apply_modem_lines();
  register_closer(this, [this] {
    if (fd_ >= 0) close_device(fd_);
    // Marks the port closed, so that the destructor does not close the same descriptor again.
    fd_ = -1;
  });
}

void SerialPort::apply_line_settings() {
  LineSettings ls = parse_settings(settings_);
  termios tio{};
  if (::tcgetattr(fd_, &tio) != 0) return;
  ::cfmakeraw(&tio);
  // CLOCAL ignores the carrier line and CREAD turns the receiver on.
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  // Values other than 7 mean 8 data bits; likewise, a parity other than 'e' or 'o' means none.
  tio.c_cflag |= (ls.data_bits == 7) ? CS7 : CS8;
  if (ls.parity == 'e') tio.c_cflag |= PARENB;
  if (ls.parity == 'o') tio.c_cflag |= PARENB | PARODD;
  if (ls.stop_bits == 2) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With both at zero a read returns at once with whatever is waiting, even nothing.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::tcsetattr(fd_, TCSANOW, &tio);
  // The rate goes in last and separately, since it need not be one of the standard ones.
  set_exact_rate(fd_, ls.baud);
}

void SerialPort::apply_modem_lines() {
  // On a closed port the setters only store the flag; setPortOpen applies it later.
  if (fd_ < 0) return;
  int bits = TIOCM_DTR;
  ::ioctl(fd_, dtr_ ? TIOCMBIS : TIOCMBIC, &bits);
  bits = TIOCM_RTS;
  ::ioctl(fd_, rts_ ? TIOCMBIS : TIOCMBIC, &bits);
}

void SerialPort::setDTREnable(bool on) {
  dtr_ = on;
  apply_modem_lines();
}

void SerialPort::setRTSEnable(bool on) {
  rts_ = on;
  apply_modem_lines();
}

int SerialPort::InBufferCount() const {
  if (fd_ < 0) return 0;
  int n = 0;
  if (::ioctl(fd_, FIONREAD, &n) != 0) return 0;
  return n;
}

int SerialPort::OutBufferCount() const {
  if (fd_ < 0) return 0;
  int n = 0;
  if (::ioctl(fd_, TIOCOUTQ, &n) != 0) return 0;
  return n;
}

void SerialPort::fail_io(const char* what) {
  // Saved first, because building the message could change errno.
  int err = errno;
  throw PortError(std::string(what) + " " + com_device(comm_port_) + " failed: " + std::strerror(err));
}

std::string SerialPort::Input() {
  if (fd_ < 0) throw PortError("Operation valid only when the port is open");
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      // A full buffer means more may be waiting: 10000 waiting bytes are read as 4096, 4096 and
      // 1808.
      if (static_cast<size_t>(n) < sizeof buf) return out;  // all that waited
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      // Bytes already read are handed over rather than lost to the error.
      if (!out.empty()) return out;
      fail_io("Reading from");
    }
    return out;
  }
}

void SerialPort::Output(const std::string& text) {
  if (fd_ < 0) throw PortError("Operation valid only when the port is open");
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n > 0) {
      // A write may take only part of the text; the next one goes on from there.
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      // The one-second limit holds for each wait for room, not for the whole text.
      if (::poll(&p, 1, 1000) <= 0) throw PortError("Writing to " + com_device(comm_port_) + " timed out");
      if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) fail_io("Writing to");
      continue;
    }
    fail_io("Writing to");
  }
}

bool SerialPort::get_baud(int32_t& baud) const {
  if (fd_ < 0) return false;
  // The rate from set_baud comes first, then the device's own answer, then the settings text.
  if (exact_baud_ > 0) {
    baud = exact_baud_;
    return true;
  }
  int32_t b = 0;
  if (read_exact_rate(fd_, b)) {
    baud = b;
    return true;
  }
  baud = parse_settings(settings_).baud;
  return true;
}

bool SerialPort::set_baud(int32_t baud) {
  if (fd_ < 0 || baud <= 0) return false;
  if (!set_exact_rate(fd_, baud)) return false;
  // Recorded only after the device call succeeded, so a refused rate leaves get_baud's answer as
  // it was.
  exact_baud_ = baud;
  return true;
}

bool SerialPort::wait_readable(int ms) const { return fd_ >= 0 && wait_for_input(fd_, ms); }

bool SerialPort::wait_readable_or_events(int ms) const { return wait_for_input_or_events(fd_, ms); }

bool SerialPort::hung_up() const {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  // The zero timeout makes this a mere look. poll reports these three flags unasked, and waiting
  // input alone does not count as a hang-up.
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace platform
