#pragma once
// A pseudo-terminal pair for tests: the slave path is what a serial port (or
// ZELM_COM<n>) opens; the test reads and writes the master side.

#include <string>

namespace zelm_test {

class PtyPair {
 public:
  PtyPair();  // raw mode, no echo; fails the test when no pty can be had
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& slave_path() const { return slave_path_; }
  int master_fd() const { return master_; }

  void write(const std::string& bytes);
  // Reads what arrives within `ms` milliseconds, up to `max` bytes.
  std::string read(int ms, size_t max = 65536);
  // Reads until `end` has arrived or `ms` milliseconds have passed.
  std::string read_until(const std::string& end, int ms);
  // Closes the master side: the slave's user sees the line go away.
  void close_master();

 private:
  int master_ = -1;
  std::string slave_path_;
};

}  // namespace zelm_test
