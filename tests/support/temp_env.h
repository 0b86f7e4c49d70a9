#pragma once
// A test fixture with its own HOME, XDG_CONFIG_HOME and temporary folders, so
// that settings and files of one test never meet another's or the user's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/end_program.h"

namespace zelm_test {

class TempEnv : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A path inside the test's own folder.
  std::string path(const std::string& name) const { return root_ + "/" + name; }
  const std::string& root() const { return root_; }

  std::string root_;

 private:
  std::string saved_[6];
  bool had_[6] = {};
};

// Thrown by the end_program replacement that EndProgramTrap installs.
struct ProgramEnded {
  int code;
};

// While alive, end_program runs its closers and then throws ProgramEnded.
class EndProgramTrap {
 public:
  EndProgramTrap();
  ~EndProgramTrap();
};

// Reads a whole file as bytes ("" when missing).
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// The names of the entries of a folder, sorted.
std::vector<std::string> file_names(const std::string& folder);

}  // namespace zelm_test
