/*
 * Gives each test its own folder for home, configuration and temporary files by changing the
 * process's environment, and restores it afterwards. Also here are a trap that turns a program
 * exit into an exception, and small file helpers.
 */
#include "tests/support/temp_env.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zelm_test {

namespace {
const char* kVars[6] = {"HOME", "XDG_CONFIG_HOME", "TMPDIR", "TMP", "TEMP", "TEMPDIR"};
}

void TempEnv::SetUp() {
  // mkdtemp writes the folder's name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/zelmtest.XXXXXX";
  char* dir = ::mkdtemp(tmpl);
  ASSERT_NE(dir, nullptr);
  root_ = dir;
  for (int i = 0; i < 6; ++i) {
    const char* v = std::getenv(kVars[i]);
    // Kept apart from the value, so that a variable that was unset is unset again and not left
    // empty.
    had_[i] = v != nullptr;
    saved_[i] = v ? v : "";
  }
  std::filesystem::create_directories(root_ + "/home");
  std::filesystem::create_directories(root_ + "/config");
  std::filesystem::create_directories(root_ + "/tmp");
  ::setenv("HOME", (root_ + "/home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
  ::setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
  ::unsetenv("TMP");
  ::unsetenv("TEMP");
  ::unsetenv("TEMPDIR");
}

void TempEnv::TearDown() {
  for (int i = 0; i < 6; ++i) {
    if (had_[i]) {
      ::setenv(kVars[i], saved_[i].c_str(), 1);
    } else {
      ::unsetenv(kVars[i]);
    }
  }
  // With an error code, a folder that cannot be removed does not throw out of the teardown.
  std::error_code ec;
  if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

EndProgramTrap::EndProgramTrap() {
  // Throwing unwinds to the test, so the code after the exit call does not run.
  platform::set_exit_hook([](int code) { throw ProgramEnded{code}; });
}

EndProgramTrap::~EndProgramTrap() { platform::set_exit_hook(nullptr); }

std::string read_file(const std::string& path) {
  // A file that cannot be opened gives an empty text, not an error.
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

std::vector<std::string> file_names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order; sorting lets tests compare the names.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zelm_test
