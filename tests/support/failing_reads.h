#pragma once
// While alive, a file opened for reading at `path` gives the text `before`
// and then fails with EIO, as a file on a removed medium or a lost network
// share does; every other file opens as usual.

#include <string>

namespace zelm_test {

class FailingReads {
 public:
  FailingReads(std::string path, std::string before);
  ~FailingReads();
  FailingReads(const FailingReads&) = delete;
  FailingReads& operator=(const FailingReads&) = delete;

 private:
  std::string path_;
  std::string before_;
};

}  // namespace zelm_test
