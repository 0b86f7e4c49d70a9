#pragma once
// What the lister's two sheets share: the listed file, whether the logic
// I/O sheet is shown in order to be printed, and the pattern count of the
// listed file's firmware. The configuration sheet sets them; the logic I/O
// sheet only reads them.

#include <functional>
#include <string>

namespace cfglist {

// Full path of the listed file; "" when none was chosen.
const std::string& listed_config_file();
void set_listed_config_file(const std::string& path);

bool printing_io_sheet();
void set_printing_io_sheet(bool on);

// 8 or 3 from the listed file's identity; 0 before any identity.
int pattern_count();
void set_pattern_count(int count);

// The print job of a sheet: the listed file's name without folder and
// extension ("cfglist" when none is listed), and `suffix`.
std::string print_job_name(const std::string& suffix = "");

// Ends the program with `status` (platform::end_program unless a test set
// another end).
void end_lister(int status);
void set_lister_end_hook(std::function<void(int)> hook);

}  // namespace cfglist
