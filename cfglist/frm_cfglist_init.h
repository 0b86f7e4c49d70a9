#pragma once
// The configuration sheet, the lister's start-up window: the command line,
// the choice of the file, the File and Logic I/O menus, printing of both
// sheets and the end of the program. The sheet's cells show what the
// ConfigDecoder made of the listed file.

#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <string>
#include <vector>

#include "cfglist/config_sheet.h"
#include "library/form.h"
#include "library/shapes.h"

class QAction;

namespace cfglist {

class frm_cfglist_init : public library::Form {
  Q_OBJECT
 public:
  frm_cfglist_init();
  ~frm_cfglist_init() override;

  QLabel* lb_filename = nullptr;
  std::vector<QLabel*> lb_chn_header;
  std::vector<QLabel*> lb_chn_title;
  std::vector<QLabel*> lb_chn_value;
  QLabel* lb_sys_header = nullptr;
  std::vector<QLabel*> lb_sys_title;
  std::vector<QLabel*> lb_sys_value;
  std::vector<QLabel*> lb_cal_header;
  std::vector<QLabel*> lb_cal_title;
  std::vector<QLabel*> lb_cal_value;
  QLabel* lb_version = nullptr;
  QLabel* lb_default_io = nullptr;
  std::vector<library::Line*> ln_line;
  QMenu* mn_main = nullptr;
  std::vector<QAction*> mn_file;
  QAction* mn_io = nullptr;
  QTimer* tmr_timer = nullptr;

  // The one way a file gets listed; an empty path asks for one.
  void load_config_file(const std::string& path);
  // The chosen path, or "" (the folder is remembered only after a choice).
  std::string choose_config_file();
  // Shows the logic I/O sheet modally; false when it was to print and did not.
  bool show_io_sheet();
  // Prints the sheets; false when a sheet's print failed or was cancelled.
  bool print_configuration();

  bool no_logic_io() const { return decoder_.no_logic_io(); }
  const ConfigDecoder& decoder() const { return decoder_; }
  // Whether the command line asked to print and end ("-p ").
  bool print_mode() const { return print_mode_; }

  // The window shown while it exists (tests), else nullptr.
  static frm_cfglist_init* current();

 protected:
  void form_load() override;
  bool close_requested() override;

 private:
  void build_sheet();
  void build_menus();
  void show_sheet();
  void place_dividers();
  void decode_config_file();
  void report(const std::string& text);
  void tmr_timer_Timer();
  void mn_exit_Click();

  ConfigDecoder decoder_;
  bool print_mode_ = false;
  bool read_failed_ = false;  // the listed file could not be read
};

}  // namespace cfglist
