#pragma once
// A program's data-save options, kept under its own settings application in
// the section "DataDir Settings": the folder and base name of its data
// files, the save rate and three switches. dtdr_init sets the module up at
// program start and makes sure that a writeable save folder exists; the
// Save Options dialog (frm_data_dir) lets the user change the options.

#include <functional>
#include <string>

namespace library {

// Keeps the settings application and insists on a writeable save folder:
// while none can be had it says so and shows the Save Options dialog. The
// box also offers to end the program, for a machine where no folder at all
// can be written.
void dtdr_init(const std::string& regkey);

// Stores the six options; an empty base name is stored as the application name.
void save_data_options(const std::string& folder, const std::string& rate_text, bool event_save, bool specify_file_name,
                       bool logic_io_save, const std::string& base_name);

// The save folder in force: the stored one when it can be written, else the
// first writeable fall-back with the sub-folder "QEL-<application>-Data"
// (created); "" when no folder can be written. Decided afresh at each call.
std::string data_save_dir();
std::string save_basename();
// Seconds per sample; 0 means as fast as possible.
float save_rate();
// Whether a rate can be kept: a finite number within the range of a float.
bool fits_save_rate(double seconds);
bool event_save_enabled();
bool logic_io_save_enabled();
bool specify_file_name_enabled();

// Shows the Save Options dialog modally with the chosen options visible.
// The fifth flag is kept for callers that pass it and is not read.
void show_save_options(bool show_event_save, bool show_save_rate, bool show_specify, bool show_logic_io,
                       bool spare = false);
bool event_save_option_shown();
bool save_rate_option_shown();
bool specify_option_shown();
bool logic_io_option_shown();

// Ends the program after a message when dtdr_init has not run.
void require_dtdr_init();

// The folder functions the module uses (tests replace them to stand for a
// machine without a writeable folder); nullptr restores the real ones.
using FolderLookup = std::function<std::string(const std::string& preferred, const std::string& sub_folder)>;
using FolderCheck = std::function<bool(const std::string& folder)>;
void set_data_dir_folders_for_test(FolderLookup lookup, FolderCheck check);
// Forgets the settings application (tests start each case afresh).
void reset_data_dir_for_test();

// Whether a folder can be written, through the module's folder check.
bool data_dir_writeable(const std::string& folder);

}  // namespace library
