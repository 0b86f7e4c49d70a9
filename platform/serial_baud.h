#pragma once
// The exact line rate of an open terminal device, through termios2, kept in a
// translation unit of its own because its kernel header clashes with <termios.h>.
#include <cstdint>

namespace platform {
// Sets any rate (not only the standard ones); a device that refuses rate
// requests (a pseudo-terminal) counts as success. False on a real refusal.
bool set_exact_rate(int fd, int32_t baud);
// Reads the output rate; false when the device cannot tell.
bool read_exact_rate(int fd, int32_t& baud);
}  // namespace platform
