#pragma once
// The open and save file dialogs behind a seam that tests answer.
#include <functional>
#include <string>

namespace platform {

struct FileDialogRequest {
  bool save = false;
  std::string title;
  // Pairs of description and pattern separated by "|", as in
  // "Configuration (*.zelm)|*.zelm|All Files (*.*)|*.*"; "*.*" means every file.
  std::string filter;
  int filter_index = 1;  // 1-based pair chosen at first
  std::string initial_dir;
  std::string initial_name;
  std::string default_ext;
};

// Where the dialog opens: the initial name inside the initial folder; a name
// that is a full path by itself, or a request without a folder, uses the
// name alone.
std::string dialog_start_path(const FileDialogRequest& request);

// The chosen full path, or empty when the user cancelled.
std::string file_dialog(const FileDialogRequest& request);

using FileDialogHook = std::function<std::string(const FileDialogRequest&)>;
void set_file_dialog_hook(FileDialogHook hook);

// The Qt filter text for a "|"-separated filter list.
std::string qt_filter(const std::string& filter);

}  // namespace platform
