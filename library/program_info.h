#pragma once
// What a program of the suite knows about itself: the suite's one version
// record, its version text, its executable name and its command line.

#include <string>
#include <vector>

namespace library {

struct VersionRecord {
  int major;
  int minor;
  int revision;
  const char* copyright;
};

// The version of the suite; every program shows this one.
const VersionRecord& suite_version();
// Major, minor and revision joined by ".".
std::string version_text();

// The program's arguments (without the program itself) joined by single blanks.
std::string command_line();
// The file name of the running executable, without folder.
std::string executable_name();

// Tests replace the arguments seen by command_line(); nullptr restores the
// real ones.
void set_command_line_for_test(const std::vector<std::string>* args);

}  // namespace library
