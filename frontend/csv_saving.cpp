// The CSV data files of the main window: the choice of the file, its header,
// the Save button with its Halt Saving box, and the comment box.

#include <QDateTime>
#include <filesystem>

#include "frontend/frm_ostrel.h"
#include "frontend/main_rules.h"
#include "library/colour.h"
#include "library/files.h"
#include "library/folders.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "library/settings.h"
#include "platform/boxes.h"

namespace ostrel {

namespace {

const char* const kApp = "Ostrel";

bool setting(const std::string& key) { return library::bool_setting(kApp, "Settings", key, false); }

// Milliseconds to seconds as text: 2500 gives the text of 2.5.
std::string seconds_of(double ms) { return library::number_text(ms / 1000); }

// The error_code overload reports a failed lookup as false instead of throwing; a folder of that
// name also gives false.
bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The automatic name without its number and extension: in the data folder,
// or the temporary folder when the data folder does not exist.
std::string automatic_stem() {
  std::string folder = library::get_setting(kApp, "Directories", "Data Directory", "");
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) folder = library::temp_dir();
  return folder + "/" +
         library::safe_base_name(library::get_setting(kApp, "Directories", "Data Base Name", "Ostrel"), "Ostrel");
}

}  // namespace

// Closes the file in use, opens the next one with its header, and sets the Save button for the
// mode in force. Returns false only when no path was chosen.
bool frm_ostrel::open_data_file(bool ask) {
  event_save = setting("Event Save");
  logic_io_save = setting("Logic I/O Save");
  int32_t lo = 1, hi = 0;  // no range
  // "Save Rate" is in seconds and the interval is kept in milliseconds: 5 becomes 5000.0.
  save_interval_ms = library::long_setting(kApp, "Settings", "Save Rate", 0, lo, hi) * 1000.0;
  // Has to run before csv_path changes, because it uses the old path to delete a file that got no
  // rows. The old file is therefore closed even if the user then cancels the choice.
  close_data_file();
  std::string path;
  if (ask) {
    std::string error;
    path = library::choose_file(library::file_mode_output, "",
                                library::get_setting(kApp, "Directories", "Data Directory", ""), "", error,
                                "Save file name");
    if (path.empty()) {
      // With the path empty, a later close_data_file finds nothing to delete.
      csv_path.clear();
      return false;
    }
  }
  // An automatic name is the first free one, created there and then.
  const int file = ask ? library::open_file(path, library::file_mode_output)
                       : library::open_numbered_file(automatic_stem(), ".csv", path);
  // Taken after the open, since an automatic name is known only once open_numbered_file has filled
  // in path.
  csv_path = path;
  csv_file_number = static_cast<int16_t>(file);
  library::watch_file_name(file);
  // The header lines below are not counted, so a file with a header and no rows still counts as
  // empty in close_data_file.
  csv_rows = 0;
  // Number 0 stands for no open file; the header is then skipped.
  if (csv_file_number != 0) {
    if (!txt_label->text().isEmpty())
      library::print_line(csv_file_number, "# " + txt_label->text().toLatin1().toStdString(), true);
    library::print_line(csv_file_number, mode_line(event_save, logic_io_save), true);
    library::print_line(csv_file_number, "# " + library::date_time_text(QDateTime::currentDateTime(), " "), true);
    library::print_line(csv_file_number, column_line({channels[0].units, channels[1].units, channels[2].units}), true);
  }

  library::set_back_colour(btn_save, library::back_colour(this));
  const std::string seconds = seconds_of(save_interval_ms);
  // Logic I/O is tested first, so with both settings on the button is set up for the logic mode.
  if (logic_io_save) {
    cb_halt_saving->hide();
    library::set_back_colour(btn_save, library::bgr_colour(kWhite));
    btn_save->setEnabled(true);
    library::set_tool_tip(btn_save, "Save data to " + csv_path + " at " + seconds + " Sec/Sample" +
                                        " if and only if Internal Matrix 2 is on");
  } else if (event_save) {
    cb_halt_saving->hide();
    btn_save->setText("E&vent Sv");
    library::set_tool_tip(btn_save, "Event save data to file " + csv_path);
  } else {
    cb_halt_saving->show();
    btn_save->setText("Sa&ve");
    // With a name to be specified, the next press asks for it, so the tool tip cannot name the
    // file yet.
    const bool specify = library::get_bool_setting(kApp, "Settings", "Specify File Name", false);
    library::set_tool_tip(btn_save, (specify ? std::string("Save data to specified file") : "Save data to file " + csv_path) +
                                        " at " + seconds + " Sec/Sample");
  }
  return true;
}

void frm_ostrel::close_data_file() {
  if (csv_file_number != 0) {
    library::FileError error;
    const bool kept = library::close_file(csv_file_number, &error);
    // Cleared before the failure is handled, so that data_file_failed does not discard a number
    // that has already been closed.
    csv_file_number = 0;
    if (!kept) {
      data_file_failed(error);
      return;
    }
  }
  // Reached with no file open as well. A file with at least one row is kept.
  if (!csv_path.empty() && file_exists(csv_path) && csv_rows == 0) library::delete_file(csv_path);
}

// A data file that could not be written to the end (its name lost, or its
// close failed): saving stops, the user is told with its path, and its rows
// count as saved nowhere.
void frm_ostrel::data_file_failed(const library::FileError& error) {
  // Non-zero only for a file that is still open; after a failed close the number is already 0.
  if (csv_file_number != 0) library::discard_file(csv_file_number);
  csv_file_number = 0;
  csv_rows = 0;
  saving = saving_after_row = false;
  // save_clicked takes an enabled box to mean that saving is running, so disabling it makes the
  // next press a start. It is disabled before it is unticked because halt_saving_clicked ignores a
  // disabled box and so cannot turn saving back on.
  cb_halt_saving->setEnabled(false);
  cb_halt_saving->setChecked(false);
  library::set_back_colour(btn_save, library::back_colour(this));
  platform::message_box("Unable to save data to \"" + csv_path + "\"\r\n" + error.description +
                            "\r\nSaving has stopped; the rows of this file are lost.",
                        platform::kOkOnly | platform::kIconExclamation, "");
}

// In continuous mode, presses alternately start and stop saving, and the Halt Saving box's enabled
// state tells which is due. Event mode only sets the flags and opens no file; logic mode ignores
// the press.
void frm_ostrel::save_clicked() {
  const bool specify = setting("Specify File Name");
  event_save = setting("Event Save");
  if (event_save) {
    saving = true;
    saving_after_row = false;
    return;
  }
  if (logic_io_save) return;
  if (cb_halt_saving->isEnabled()) {
    saving = saving_after_row = false;
    cb_halt_saving->setEnabled(false);
    cb_halt_saving->setChecked(false);
    // Closes the finished file and opens the next numbered one at once. With a specified name, the
    // next file waits for the press that starts saving.
    if (!specify) open_data_file(false);
    library::set_back_colour(btn_save, library::back_colour(this));
    library::set_tool_tip(btn_save, "Save data to file " + csv_path);
    return;
  }
  // For an automatic name, the file opened at the last stop has no rows yet, so it is closed and
  // deleted here and its number can be used again.
  if (!open_data_file(specify)) return;
  saving = saving_after_row = true;
  cb_halt_saving->setEnabled(true);
  // Colour and tool tip are set after open_data_file, which resets both.
  library::set_back_colour(btn_save, library::bgr_colour(kRed));
  library::set_tool_tip(btn_save, "Stop Saving data to file " + csv_path);
}

// Pauses or resumes by flipping saving alone; the file stays open and saving_after_row is
// unchanged.
void frm_ostrel::halt_saving_clicked() {
  if (cb_halt_saving->isEnabled()) saving = !saving;
}

// Stores the comment at each change. The file header takes the text when a file is opened, so a
// later change shows only in the next file.
void frm_ostrel::label_changed() {
  library::save_setting(kApp, "Graphing Settings", "Label", txt_label->text().toLatin1().toStdString());
}

}  // namespace ostrel
