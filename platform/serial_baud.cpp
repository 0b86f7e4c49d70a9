/*
 * Sets and reads a terminal's line rate as a plain number through the kernel's termios2 requests,
 * on a descriptor the caller has opened.
 */
#include "platform/serial_baud.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace platform {

bool set_exact_rate(int fd, int32_t baud) {
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) return errno == ENOTTY || errno == EINVAL;
  t.c_cflag &= ~CBAUD;
  // BOTHER makes the kernel take the rate from the speed fields instead of a coded constant.
  t.c_cflag |= BOTHER;
  t.c_ispeed = static_cast<speed_t>(baud);
  t.c_ospeed = static_cast<speed_t>(baud);
  // The input rate has its own code, IBSHIFT bits higher.
  t.c_cflag &= ~(CBAUD << IBSHIFT);
  t.c_cflag |= BOTHER << IBSHIFT;
  if (::ioctl(fd, TCSETS2, &t) != 0) return errno == ENOTTY || errno == EINVAL;
  return true;
}

bool read_exact_rate(int fd, int32_t& baud) {
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) return false;
  if (t.c_ospeed == 0) return false;
  baud = static_cast<int32_t>(t.c_ospeed);
  return true;
}

}  // namespace platform
