#pragma once
// The host's end of a simulated line in tests: opens the pseudo-terminal's
// device in raw mode and exchanges bytes with it directly.

#include <chrono>
#include <string>

namespace sim_test {

class HostLine {
 public:
  explicit HostLine(const std::string& path);  // fails the test when it cannot open
  ~HostLine();
  HostLine(const HostLine&) = delete;
  HostLine& operator=(const HostLine&) = delete;

  void write(const std::string& bytes);
  // Everything that arrives within `ms` milliseconds.
  std::string read_for(int ms);
  // One read of what has arrived, waiting up to `ms` milliseconds for it.
  std::string read_some(int ms);
  // Reads until a CR or LF has arrived or `ms` milliseconds have passed.
  std::string read_line(int ms = 2000);
  // Writes `line` and returns the reply up to its line end, which is removed.
  std::string ask(const std::string& line, int ms = 2000);
  // True when the far side has gone away (read gives end or an error).
  bool hung_up(int ms);

 private:
  int fd_ = -1;
};

}  // namespace sim_test
