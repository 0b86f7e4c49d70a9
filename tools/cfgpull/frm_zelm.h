#pragma once
// The configuration download and upload tools: one window source for both,
// each program built with its own direction. The file comes from the whole
// command line, else from a file dialog; the transfer runs while the window
// loads, and its one button (and its close box) stops the transfer.
//
// Exit status, for the scripts that run the tools: 0 only after a complete
// transfer, 1 after a failure or a stop, 2 when the file dialog was
// cancelled (nothing done). Each failure text also goes to standard error.

#include <string>

#include "library/files.h"
#include "library/form.h"

namespace tools::cfgpull {

enum class Direction { download, upload };

inline constexpr int kTransferDone = 0;
inline constexpr int kTransferFailed = 1;
inline constexpr int kNoFileChosen = 2;

// What differs between the two programs.
struct DirectionTexts {
  library::file_mode dialog_mode;
  const char* dialog_title;
  const char* stop_caption;
};
const DirectionTexts& texts_of(Direction direction);
// The window caption during the transfer: "Zelm => " & file, or file & " => Zelm".
std::string transfer_caption(Direction direction, const std::string& file);

class frm_zelm : public library::Form {
  Q_OBJECT
 public:
  explicit frm_zelm(Direction direction, QWidget* owner = nullptr);

  library::CommandButton* btn_stop;

  // The whole program run of the window's load; returns the exit status.
  int run_transfer();
  const std::string& file_path() const { return file_path_; }

 protected:
  void form_load() override;
  // The close box stops a transfer, as the button does; the window closes
  // itself when the transfer has ended.
  bool close_requested() override;

 private:
  std::string choose_path();
  int transfer();
  int report(const std::string& text, bool box);

  const Direction direction_;
  std::string file_path_;
};

// The program: the window's run, then the end; returns the exit status.
int run(Direction direction);

}  // namespace tools::cfgpull
