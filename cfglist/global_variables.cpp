/*
 * Holds the state shared by the two sheets as plain globals behind getters and setters, and
 * derives from it the print job names and the way the program ends.
 */
#include "cfglist/global_variables.h"

#include <utility>

#include "library/folders.h"
#include "platform/end_program.h"

namespace cfglist {

namespace {
std::string g_listed_config_file;
bool g_printing_io_sheet = false;
int g_pattern_count = 0;
std::function<void(int)> g_end_hook;
}  // namespace

const std::string& listed_config_file() { return g_listed_config_file; }
void set_listed_config_file(const std::string& path) { g_listed_config_file = path; }

bool printing_io_sheet() { return g_printing_io_sheet; }
void set_printing_io_sheet(bool on) { g_printing_io_sheet = on; }

int pattern_count() { return g_pattern_count; }
void set_pattern_count(int count) { g_pattern_count = count; }

std::string print_job_name(const std::string& suffix) {
  std::string name = library::file_name_part(g_listed_config_file);
  const size_t dot = name.rfind('.');
  // Only the last extension goes: "a.b.cfg" gives "a.b". A leading dot is kept, so ".cfg" does not
  // become an empty name.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return (name.empty() ? std::string("cfglist") : name) + suffix;
}

void end_lister(int status) {
  // A hook replaces the real end, so end_lister can return to its caller; setting an empty hook
  // restores the real end.
  if (g_end_hook) return g_end_hook(status);
  platform::end_program(status);
}

void set_lister_end_hook(std::function<void(int)> hook) { g_end_hook = std::move(hook); }

}  // namespace cfglist
