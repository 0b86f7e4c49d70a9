#include "library/folders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <vector>

#include "library/files.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace library {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The user's documents folder stands on HOMEDRIVE and HOMEPATH where they are
// set, else on HOME.
std::string home_folder() {
  const std::string drive_path = env("HOMEDRIVE") + env("HOMEPATH");
  return drive_path.empty() ? env("HOME") : drive_path;
}

const char* const kTempVariables[] = {"TMP", "TEMP", "TMPDIR", "TEMPDIR"};

std::vector<std::string> fall_backs() {
  const std::string home = without_trailing_separators(home_folder());
  std::vector<std::string> list;
  list.push_back(home.empty() ? "" : home + "/Documents");
  list.push_back(home.empty() ? "" : home + "/My Documents");
  for (const char* v : kTempVariables) list.push_back(env(v));
  list.push_back("/tmp");
  list.push_back(platform::program_folder());
  return list;
}

}  // namespace

std::string without_trailing_separators(std::string path) {
  while (!path.empty() && is_separator(path.back())) path.pop_back();
  return path;
}

std::string directory_part(const std::string& path) {
  for (size_t i = path.size(); i-- > 1;)
    if (is_separator(path[i])) return path.substr(0, i);
  return {};
}

std::string file_name_part(const std::string& path) {
  for (size_t i = path.size(); i-- > 0;)
    if (is_separator(path[i])) return path.substr(i + 1);
  return path;
}

bool is_writeable_dir(const std::string& folder) {
  const std::string dir = without_trailing_separators(folder);
  if (dir.empty()) return false;
  // The probe goes inside the folder under test.
  const std::string probe = dir + "/,,,.tmp";
  int file = open_file_raw(probe, file_mode_output);
  if (file == 0) return false;
  bool ok = print_line_raw(file, "1", true);
  close_file(file);
  // A probe already gone was written here and then deleted by another
  // program probing this folder at the same moment (they share the name).
  FileError gone;
  return (delete_file(probe, &gone) || gone.number == ENOENT) && ok;
}

std::string writeable_dir(const std::string& preferred, const std::string& sub_folder) {
  if (is_writeable_dir(preferred)) return without_trailing_separators(preferred);
  for (const std::string& candidate : fall_backs()) {
    if (!is_writeable_dir(candidate)) continue;
    std::string dir = without_trailing_separators(candidate);
    if (!sub_folder.empty()) {
      dir += "/" + sub_folder;
      platform::make_folder(dir, 0700);  // one level; it may exist already
      if (!platform::is_private_folder(dir) || !is_writeable_dir(dir)) continue;
    }
    return without_trailing_separators(dir);
  }
  return {};
}

std::string safe_base_name(const std::string& base, const std::string& default_name) {
  // Room for "." and the largest number, and ".csv".
  constexpr size_t kSuffixRoom = 1 + std::numeric_limits<long>::digits10 + 1 + 4;
  const bool too_long = base.size() + kSuffixRoom > NAME_MAX;
  if (base.empty() || base == "." || base == ".." || base.find_first_of("/\\") != std::string::npos || too_long)
    return default_name;
  return base;
}

std::string temp_dir() {
  for (const char* v : kTempVariables)
    if (platform::is_folder(env(v))) return env(v);
  return platform::is_folder("/tmp") ? "/tmp" : "";
}

}  // namespace library
