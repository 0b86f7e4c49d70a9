// Saving the instrument's configuration to a file and programming it from
// one, through the transfer window; and the hand-over of a fresh download to
// the configuration lister.

#include "frontend/frm_filezelm.h"
#include "frontend/frm_ostrel.h"
#include "library/files.h"
#include "library/folders.h"
#include "library/settings.h"
#include "platform/process.h"

namespace ostrel {

namespace {

constexpr int kNormalFocus = 1;  // the started program's window: normal, with the focus

}  // namespace

void frm_ostrel::transfer_configuration(bool upload, const std::string& file) {
  set_polling(polling_pause);
  set_test_mode(false);
  {
    frm_filezelm transfer(this);
    transfer.set_data(file, upload);
    setVisible(visible_windows);
    transfer.hide();
    transfer.show_modal();
  }
  setVisible(true);
  graph.load_graph_settings();
  graph.layout_main_window();
  set_polling(polling_resume);
  refresh_channels();
  graph.reset_graph(true, true);
}

// The lister gets the path as its one argument; it joins its arguments with
// single blanks, so a path with blanks arrives whole. While it runs the main
// window takes no input but goes on repainting.
void frm_ostrel::hand_over_to_lister() {
  std::string folder = library::get_setting("Ostrel", "Directories", "Data Directory", "");
  if (folder.empty()) folder = library::writeable_dir("", "");
  const std::string path = library::without_trailing_separators(folder) + "/current.zelm";
  transfer_configuration(false, path);
  set_content_enabled(false);
  library::run_and_wait(platform::program_folder() + "/cfglist", {path}, kNormalFocus);
  set_content_enabled(true);
}

}  // namespace ostrel
