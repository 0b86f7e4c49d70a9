/*
 * Moves one configuration between a disk file and the instrument, in the direction fixed when the
 * window is built. run() makes the window and run_transfer() does the rest in one call: pick the
 * path, show the window, connect, transfer, disconnect, unload. The button and the close box only
 * raise the link's stop request, which transfer() clears again once the transfer has returned. A
 * failure text found by transfer() passes through report(), which also supplies the failure
 * status.
 */
#include "tools/cfgpull/frm_zelm.h"

#include <filesystem>

#include "library/layout_kit.h"
#include "library/program_info.h"
#include "link/config_file.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "platform/boxes.h"
#include "platform/clock.h"

namespace tools::cfgpull {

namespace {

using namespace std::string_literals;

const DirectionTexts kDownload = {library::file_mode_output, "Download configuration from Zelm Series",
                                  "Stop Download"};
const DirectionTexts kUpload = {library::file_mode_input, "Upload file to Zelm Series", "Stop Upload"};

// Description and pattern, each ended by a NUL; choose_file adds "All Files".
const std::string kFilter = "Model Zelm configurations\0*.zelm\0"s;

// The upload shows its own box for module types that do not match.
bool shown_by_upload(const std::string& result) { return result.rfind("The channels stored in the disk file", 0) == 0; }

}  // namespace

const DirectionTexts& texts_of(Direction direction) { return direction == Direction::download ? kDownload : kUpload; }

std::string transfer_caption(Direction direction, const std::string& file) {
  return direction == Direction::download ? "Zelm => " + file : file + " => Zelm";
}

frm_zelm::frm_zelm(Direction direction, QWidget* owner) : library::Form(owner), direction_(direction) {
  setWindowTitle("Download Configuration");
  library::set_font(this, "MS Sans Serif", 8.25, 0);
  set_control_box(true);
  btn_stop = new library::CommandButton(this);
  connect(btn_stop, &QPushButton::clicked, this, [] { zlink::request_stop(); });
}

void frm_zelm::form_load() {
  // The outer size less the client size is the frame, so the client area comes out at 4695 by 1215
  // whatever border the desktop draws.
  library::set_width(this, library::width(this) - library::scale_width(this) + 4695);
  library::set_height(this, library::height(this) - library::scale_height(this) + 1215);
  library::set_bounds(btn_stop, 360, 1320, 495, 2055);
  library::centre_on_screen(this);
}

bool frm_zelm::close_requested() {
  zlink::request_stop();
  // False refuses the close, because run_transfer() is still using this window further up the
  // stack.
  return false;
}

std::string frm_zelm::choose_path() {
  std::string error;  // a dialog failure gives "" as a Cancel does
  const DirectionTexts& t = texts_of(direction_);
  return library::choose_file(t.dialog_mode, kFilter, "./", "", error, t.dialog_title);
}

int frm_zelm::run_transfer() {
  file_path_ = library::command_line();
  if (file_path_.empty()) file_path_ = choose_path();
  btn_stop->setText(texts_of(direction_).stop_caption);
  show_modeless();
  // Lets the window appear before the link work starts.
  platform::do_events();
  // Stays the result when the path is empty; the link is then never opened.
  int status = kNoFileChosen;
  if (!file_path_.empty()) {
    zlink::connect_instrument();
    setWindowTitle(QString::fromLatin1(transfer_caption(direction_, file_path_)));
    status = transfer();
    // Reached after a failed transfer as well, since transfer() hands failures back as a status.
    zlink::disconnect_instrument();
  }
  unload();
  return status;
}

int frm_zelm::transfer() {
  // Asked before the transfer, because afterwards a file at this path may be the download's own.
  const bool had_file = std::filesystem::exists(library::unquoted_path(file_path_));
  std::string result;
  if (direction_ == Direction::download) {
    if (!zlink::save_configuration(file_path_)) result = "Unable to write \"" + file_path_ + "\"";
  } else {
    result = zlink::upload_configuration(file_path_);
  }
  // With the window hidden, a click on the button cannot raise a new stop request after the
  // clearing below.
  hide();
  // The stop ends with its transfer: the disconnect and any later exchange go out.
  zlink::clear_stop_request();
  // The link error goes first, so a broken link is reported as such and not as an unwritable file.
  const std::string& error = zlink::link_error();
  if (!error.empty()) {
    std::string text = error + ":\rConfiguration file:" + file_path_;
    if (direction_ == Direction::download && had_file) text += "\r\nThe earlier file was kept unchanged.";
    return report(text, true);
  }
  // An unwritable file has had the file layer's box; a mismatch the upload's.
  if (!result.empty()) return report(result, direction_ == Direction::upload && !shown_by_upload(result));
  return kTransferDone;
}

// `box` is false for a text the user has already seen in another layer's box. The constant result
// lets a caller finish with "return report(...)".
int frm_zelm::report(const std::string& text, bool box) {
  if (box)
    platform::report_failure(text);
  else
    platform::print_error(text);
  return kTransferFailed;
}

int run(Direction direction) {
  frm_zelm w(direction);
  return w.run_transfer();
}

}  // namespace tools::cfgpull
