/*
 * Reads and writes a program's data-save options through the settings store, under one application
 * key held for the whole process. dtdr_init has to run first, because it sets that key and then
 * loops until the save folder can be written or the user ends the program. The functions that
 * touch the stored options check for the key first, and they read the store at each call, so a
 * change made in the dialog takes effect at the next call. Folder lookups and checks pass through
 * two replaceable functions.
 */
#include "library/data_dir.h"

#include <cmath>
#include <limits>

#include "library/folders.h"
#include "library/frm_data_dir.h"
#include "library/gib.h"
#include "library/settings.h"
#include "platform/boxes.h"
#include "platform/end_program.h"

namespace library {

namespace {

const char* const kSection = "DataDir Settings";

// Empty means that dtdr_init has not run, so an empty key passed to it counts as no key at all.
std::string regkey;
// These keep their last values after the dialog closes; a dialog opened by dtdr_init before any
// show_save_options call finds them all false.
bool shown_event_save = false, shown_save_rate = false, shown_specify = false, shown_logic_io = false;
FolderLookup folder_lookup;
FolderCheck folder_check;

std::string lookup(const std::string& preferred, const std::string& sub) {
  return folder_lookup ? folder_lookup(preferred, sub) : writeable_dir(preferred, sub);
}

}  // namespace

void set_data_dir_folders_for_test(FolderLookup l, FolderCheck c) {
  folder_lookup = std::move(l);
  folder_check = std::move(c);
}

// Replaced folder functions stay in place; only the key and the option flags are cleared.
void reset_data_dir_for_test() {
  regkey.clear();
  shown_event_save = shown_save_rate = shown_specify = shown_logic_io = false;
}

bool data_dir_writeable(const std::string& folder) {
  return folder_check ? folder_check(folder) : is_writeable_dir(folder);
}

void require_dtdr_init() {
  if (!regkey.empty()) return;
  platform::message_box("Please call data_dir.dtdr_init(REGKEY)", platform::kOkOnly, "");
  platform::end_program(1);
}

void dtdr_init(const std::string& key) {
  // Must be set before the loop, since data_save_dir ends the program while the key is empty.
  regkey = key;
  for (;;) {
    // Looked up again on each pass, because the dialog may have stored another folder.
    std::string folder = data_save_dir();
    if (data_dir_writeable(folder)) return;
    int answer =
        show_message_box("Data Save Directory (" + folder + ") is not writeable\r\nChoose a writeable directory.",
                         "OK|End Program", 0, "", "Courier New", 0, 8, 36);
    if (answer == 1) platform::end_program(1);
    frm_data_dir dialog;
    dialog.show_modal();
  }
}

std::string data_save_dir() {
  require_dtdr_init();
  return lookup(get_setting(regkey, kSection, "Save Data Directory", ""), "QEL-" + regkey + "-Data");
}

std::string save_basename() {
  require_dtdr_init();
  return get_setting(regkey, kSection, "Save Data Basename", regkey);
}

// The sign is not checked, so -1 passes. 1e39 is finite as a double but above the largest float,
// about 3.4e38, so it is refused and save_rate returns 0.
bool fits_save_rate(double seconds) {
  return std::isfinite(seconds) && std::fabs(seconds) <= std::numeric_limits<float>::max();
}

float save_rate() {
  require_dtdr_init();
  double seconds = real_setting(regkey, kSection, "Save Rate", 0, 0, 0);
  // A rate edited by hand beyond what a float holds reads as the default.
  return fits_save_rate(seconds) ? static_cast<float>(seconds) : 0.0f;
}

bool event_save_enabled() {
  require_dtdr_init();
  return bool_setting(regkey, kSection, "Event Save", false);
}

bool logic_io_save_enabled() {
  require_dtdr_init();
  return bool_setting(regkey, kSection, "Logic I/O Save", false);
}

bool specify_file_name_enabled() {
  require_dtdr_init();
  return bool_setting(regkey, kSection, "Specify File Name", false);
}

void save_data_options(const std::string& folder, const std::string& rate_text, bool event_save, bool specify,
                       bool logic_io, const std::string& base_name) {
  require_dtdr_init();
  save_setting(regkey, kSection, "Save Data Directory", folder);
  save_setting(regkey, kSection, "Save Data Basename", base_name.empty() ? regkey : base_name);
  // Stored as typed, without a range check; save_rate applies that when it reads the value back.
  save_setting(regkey, kSection, "Save Rate", rate_text);
  save_bool_setting(regkey, kSection, "Event Save", event_save);
  save_bool_setting(regkey, kSection, "Logic I/O Save", logic_io);
  save_bool_setting(regkey, kSection, "Specify File Name", specify);
}

void show_save_options(bool event_save, bool rate, bool specify, bool logic_io, bool) {
  // The flags are set before the dialog is constructed, so it can already ask for them while it is
  // being built.
  shown_event_save = event_save;
  shown_save_rate = rate;
  shown_specify = specify;
  shown_logic_io = logic_io;
  frm_data_dir dialog;
  dialog.show_modal();
}

bool event_save_option_shown() { return shown_event_save; }
bool save_rate_option_shown() { return shown_save_rate; }
bool specify_option_shown() { return shown_specify; }
bool logic_io_option_shown() { return shown_logic_io; }

}  // namespace library
