/*
 * Runs one configuration transfer each time the window is shown. set_data stores the file and
 * direction and must come before the show; form_load then starts a one-shot timer, whose tick
 * calls run_transfer and unloads the window. The result stays in outcome_ for the caller, while
 * current_config_file and config_modified carry it to the rest of the program.
 */
#include "frontend/frm_filezelm.h"

#include "dialogs/shared_state.h"
#include "library/files.h"
#include "library/folders.h"
#include "library/gib.h"
#include "library/layout_kit.h"
#include "library/settings.h"
#include "link/config_file.h"
#include "link/modelzelm.h"
#include "platform/boxes.h"
#include "platform/clock.h"

namespace ostrel {

namespace {

const char* const kApp = "Ostrel";

void tell(const std::string& text) { library::show_message_box(text, "OK", 0, "", "Courier New", 0, 8, 36); }

}  // namespace

frm_filezelm::frm_filezelm(QWidget* owner) : library::Form(owner) {
  set_control_box(false);
  lb_main = new QLabel(this);
  lb_main->setAlignment(Qt::AlignCenter);
  tmr_start = new QTimer(this);
  tmr_start->setSingleShot(true);
  connect(tmr_start, &QTimer::timeout, this, &frm_filezelm::timer_tick);
}

void frm_filezelm::set_data(const std::string& file, bool upload) {
  file_ = file;
  upload_ = upload;
}

void frm_filezelm::form_load() {
  library::set_width(this, 5355);
  library::set_height(this, 540);
  setFixedSize(size());
  // A margin of 60 on every side, hence 120 off the inner height and width.
  library::set_bounds(lb_main, 60, 60, library::scale_height(this) - 120, library::scale_width(this) - 120);
  library::centre_on_screen(this);
  // Clears the last result, so that a cancelled choice does not report an earlier transfer.
  outcome_ = {};
  tmr_start->setInterval(50);
  tmr_start->start();
}

void frm_filezelm::timer_tick() {
  tmr_start->stop();
  hide();
  run_transfer();
  unload();
}

std::string frm_filezelm::chosen_file() {
  if (!file_.empty()) return file_;
  std::string error;
  // The description and its pattern are separated by a NUL character, added as a char because a
  // plain literal would be cut off there when converted to a string.
  const std::string filters = std::string("Zelm Configurations") + '\0' + "*.zelm";
  const std::string folder = library::get_setting(kApp, "Directories", "Configuration Directory", "");
  if (upload_)
    return library::choose_file(library::file_mode_input, filters, folder, "", error, "Program the Model Zelm");
  return library::choose_file(library::file_mode_output, filters, folder, "", error, "Save Model Zelm configuration");
}

// A transfer that failed leaves the current configuration file as it was:
// a later Save must not overwrite the chosen file with a configuration that
// is not the file's. After a failed upload the instrument holds an unknown
// mix, so the configuration counts as modified.
void frm_filezelm::run_transfer() {
  const std::string file = chosen_file();
  show();
  // Cancelled: ran stays false, and neither the stored folder nor the shared state changes.
  if (file.empty()) return;
  outcome_.ran = true;
  outcome_.file = file;
  // Stored before the transfer, so the next file dialog starts in this folder even if the transfer
  // fails.
  library::save_setting(kApp, "Directories", "Configuration Directory", library::directory_part(file));
  bool failed = false;
  if (upload_) {
    setWindowTitle("Uploading Configuration");
    lb_main->setText(QString::fromLatin1(file + " => Zelm"));
    // Lets the window paint its text before the transfer call occupies the thread.
    platform::do_events();
    const std::string refused = zlink::upload_configuration(file);
    if (!refused.empty()) tell(refused);
    failed = !refused.empty();
    // Runs even after a refused upload. Its own error is shown but does not set failed.
    const std::string import_error = zlink::import_registry_settings(file);
    if (!import_error.empty()) tell(import_error);
  } else {
    setWindowTitle("Downloading Configuration");
    lb_main->setText(QString::fromLatin1("Zelm => " + file));
    platform::do_events();
    // An error left by an earlier exchange would stop the download at once.
    zlink::set_link_error("");
    failed = !zlink::save_configuration(file);
    zlink::export_registry_settings(file);
  }
  // An error reported by the link counts as a failure even when the calls above returned success.
  failed = failed || !zlink::link_error().empty();
  outcome_.failed = failed;
  if (!failed) {
    dialogs::current_config_file = file;
    dialogs::config_modified = false;
  } else if (upload_) {
    // A failed download takes neither branch, so config_modified keeps its earlier value.
    dialogs::config_modified = true;
  }
  hide();
  if (!zlink::link_error().empty())
    platform::message_box(zlink::link_error() + "\r\nConfiguration file " + file, platform::kIconExclamation, "Ostrel");
}

}  // namespace ostrel
