#pragma once
// Reading a configuration file for the sheets: its lines without their ends
// (CR LF, LF or CR), or why it could not be read.

#include <string>
#include <vector>

namespace cfglist {

// True with the file's lines; false with "Unable to read "<path>"" and the
// reason in `error`.
bool read_config_lines(const std::string& path, std::vector<std::string>& lines, std::string& error);

}  // namespace cfglist
