#pragma once
// The communications setup dialog: lists of baud rates, parity and data
// bits, unit IDs and the serial ports found on this machine, each showing
// the stored link setting. Continue stores the four choices; Abort ends the
// program. The connect procedure shows it whenever a port cannot be opened
// or the instrument does not answer; each showing probes the ports afresh.

#include <QLabel>
#include <QListWidget>
#include <string>
#include <vector>

#include "library/form.h"

namespace zlink {

class frm_commzelm : public library::Form {
  Q_OBJECT
 public:
  explicit frm_commzelm(QWidget* owner = nullptr);

  QLabel* lb_warn = nullptr;
  std::vector<QLabel*> lb_title;
  std::vector<QListWidget*> ls_list;  // 0 baud, 1 parity-bits, 2 unit ID, 3 port
  library::CommandButton* btn_abort = nullptr;
  library::CommandButton* btn_continue = nullptr;

  // Selects the first entry whose text equals `text`; nothing otherwise.
  static void select_list_item(QListWidget* list, const std::string& text);
  // Whether port n can be used: true at once with "-nocommportscan" on the
  // command line; otherwise only a port whose device exists and opens.
  static bool probe_port(int n);

  void btn_continue_click();
  void btn_abort_click();

 protected:
  void form_load() override;
  void form_unload() override;

 private:
  void lay_out();
  void fill_lists();
};

// The text of a list's selected entry, "" without a selection.
std::string selected_text(const QListWidget* list);

}  // namespace zlink
