// Data saving of frm_485: the data file's header, its automatic name, the
// start and stop of saving and the Save button's rule. The poll cycle writes
// the rows (`row_due` paces real-time rows by "Save Rate").
#include <QDateTime>
#include <filesystem>

#include "busdeck/frm_485.h"
#include "busdeck/unit_roster.h"
#include "library/data_dir.h"
#include "library/files.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "library/settings.h"
#include "platform/process.h"

namespace busdeck {

namespace {

constexpr const char* kSharedApp = "Ostrel";
constexpr const char* kSettingsSection = "Settings";
constexpr size_t kSaveButton = 6;

std::string label_text(const QLabel* label) { return label->text().toLatin1().toStdString(); }

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// "Save Rate" in seconds: a stored text that is no number, or whose
// millisecond count does not fit, reads as 0 (a row every cycle).
double save_rate_seconds() {
  auto v = library::parse_number(library::get_setting(kSharedApp, kSettingsSection, "Save Rate", "0"));
  if (!v || !(*v >= 0) || !library::fits_save_rate(*v)) return 0;
  return *v;
}

}  // namespace

std::string frm_485::next_data_file_name() const {
  std::string folder = library::get_setting(kSharedApp, "Directories", "Data Directory", platform::program_folder());
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += "/";
  const std::string base = folder + library::save_basename() + ".";
  for (int number = 0;; ++number) {
    std::string name = base + std::to_string(number) + ".csv";
    if (!file_exists(name)) return name;
  }
}

std::string frm_485::column_line() const {
  std::string line = "\"Time\"";
  for (size_t r = 0; r < static_cast<size_t>(3 * unit_count) && r < lb_unit.size(); ++r)
    line += ",\"" + label_text(lb_unit[r]) + "\"";
  const int m = efficiency_count();
  for (size_t j = 0; j < static_cast<size_t>(m) && j < lb_eff_units.size(); ++j)
    line += ",\" EFF-" + label_text(lb_eff_units[j]) + "\"";
  return line;
}

bool frm_485::start_saving(bool choose_name) {
  // Shared with the main front end, which stores these switches as
  // "True"/"False": read as the suite's Booleans and written back so.
  event_saving = library::get_bool_setting(kSharedApp, kSettingsSection, "Event Save", false);
  save_interval_ms = save_rate_seconds() * 1000;
  library::save_bool_setting(kSharedApp, kSettingsSection, "Event Save", event_saving);
  library::save_setting(kSharedApp, kSettingsSection, "Save Rate", library::single_text(save_interval_ms / 1000));

  stop_saving();
  if (choose_name) {
    std::string error;
    data_file_name = library::choose_file(library::file_mode_output, "", library::get_setting(kSharedApp, "Directories",
                                          "Data Directory", platform::program_folder()), "", error, "Save data file");
    if (data_file_name.empty()) return false;
  } else {
    data_file_name = next_data_file_name();
  }
  open_data_file();
  return true;
}

// Opens `data_file_name` as a new file of the saving that `event_saving` and
// `save_interval_ms` describe: its header, the Save button's caption and
// tooltip, and the start of its rows. The roster and column line it was
// opened with are kept for `start_next_file_on_new_columns`.
void frm_485::open_data_file() {
  data_file_number = library::open_file(data_file_name, library::file_mode_output);
  rows_written = 0;
  file_roster_ = unit_roster();
  file_columns_ = column_line();
  library::print_line(data_file_number, event_saving ? "# Event Saved Data     #" : "# Real-Time Saved Data #", true);
  library::print_line(data_file_number, "# " + library::date_time_text(QDateTime::currentDateTime(), " "), true);
  library::print_line(data_file_number, file_columns_, true);

  QWidget* button = btn_function[kSaveButton];
  if (event_saving) {
    button->setToolTip(QString::fromLatin1("Event save data to file " + data_file_name));
    btn_function[kSaveButton]->setText("E&vent Sv");
    continuous_saving = false;
  } else {
    const bool specify = library::get_bool_setting(kSharedApp, kSettingsSection, "Specify File Name", false);
    const std::string target = specify ? "Save data to specified file" : "Save data to file " + data_file_name;
    button->setToolTip(QString::fromLatin1(target + " at " + library::single_text(save_interval_ms / 1000) +
                                           " Sec/Sample"));
    continuous_saving = true;
    btn_function[kSaveButton]->setText("Saving Data");
  }
  save_start_ms = library::clock_ms();
  next_row_ms_ = save_start_ms;
  saving = true;
}

// The column line is written once, when a file starts: a rebuild that
// changed the roster (its order too) or the columns while a file is open
// ends that file and starts the next one of the same kind, so that every
// row stands under its own columns.
void frm_485::start_next_file_on_new_columns() {
  if (data_file_number <= 0 || (unit_roster() == file_roster_ && column_line() == file_columns_)) return;
  stop_saving();
  data_file_name = next_data_file_name();
  open_data_file();
}

void frm_485::stop_saving() {
  saving = false;
  continuous_saving = false;
  if (data_file_number != 0) {
    library::close_file(data_file_number);
    data_file_number = 0;
  }
  if (!data_file_name.empty() && rows_written == 0 && file_exists(data_file_name))
    library::delete_file(data_file_name);
  btn_function[kSaveButton]->setText("Sa&ve");
}

void frm_485::save_button_action() {
  if (event_saving)
    row_requested = true;
  else if (data_file_number <= 0)
    start_saving(false);
  else
    stop_saving();
}

// Real-time rows once the next-row time has passed, which then moves on by
// the save rate (a rate of 0: every cycle); the first row and requested
// rows are never held back.
bool frm_485::row_due(double t) {
  if (row_requested) return true;
  if (!saving) return false;
  if (!continuous_saving) return true;
  if (t < next_row_ms_) return false;
  if (save_interval_ms <= 0) return true;
  while (next_row_ms_ <= t) next_row_ms_ += save_interval_ms;
  return true;
}

}  // namespace busdeck
