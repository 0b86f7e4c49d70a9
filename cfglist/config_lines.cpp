/*
 * Reads a whole file into a vector, all or nothing: a failure on opening or midway empties the
 * vector again and becomes a message that names the path.
 */
#include "cfglist/config_lines.h"

#include <cerrno>
#include <cstring>

#include "library/files.h"
#include "platform/file_system.h"

namespace cfglist {

bool read_config_lines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  lines.clear();
  library::FileError failure;
  // A folder opens for reading here but has no lines to give.
  if (platform::is_folder(path)) failure = {EISDIR, std::strerror(EISDIR)};
  // A folder's preset failure skips the open; 0 means that no file is open.
  const int file = failure.number ? 0 : library::open_file_raw(path, library::file_mode_input, &failure);
  if (file != 0) {
    while (!library::end_of_file(file)) {
      std::string line = library::read_line(file, &failure);
      if (failure.number != 0) break;
      lines.push_back(std::move(line));
    }
    library::close_file(file);
  }
  if (failure.number == 0) return true;
  lines.clear();
  error = "Unable to read \"" + path + "\"\r\n" + failure.description;
  return false;
}

}  // namespace cfglist
