/*
 * The link is down from form_load until btn_exit_click, which stores the letter and then
 * reconnects. The list reuses the selection helpers of the setup dialog, and the hex byte order is
 * set again because the newly chosen unit may be another edition.
 */
#include "link/frm_id.h"

#include <algorithm>

#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "link/connection.h"
#include "link/frm_commzelm.h"
#include "link/szelm.h"

namespace zlink {

namespace {
constexpr int kListRows = 10;
}

frm_id::frm_id(QWidget* owner) : library::Form(owner) {
  setWindowTitle("Change Zelm ID");
  library::set_font(this, "MS Sans Serif", 9.75, 0);
  ls_id = new QListWidget(this);
  btn_exit = new library::CommandButton(this);
  btn_exit->setText("E&xit");
  ls_id->setObjectName("ls_id");
  btn_exit->setObjectName("btn_exit");
  set_default_button(btn_exit);
  connect(btn_exit, &QPushButton::clicked, this, &frm_id::btn_exit_click);
}

void frm_id::form_load() {
  disconnect_instrument();
  library::place_at(ls_id, -1, -1, -1);  // first: the margin below is this window's own
  const double m = library::layout_margin();
  double row = library::text_height(this, "Xg");
  // As wide as six letters, or as the title bar needs to show the caption.
  library::set_width(ls_id,
                     std::max(library::text_width(this, "WWWWWW") + 4 * m, library::caption_scale_width(this) - 2 * m));
  library::set_height(ls_id, library::list_height(ls_id, kListRows));
  library::set_height(btn_exit, row + 3 * m);
  library::set_width(btn_exit, library::width(ls_id));
  library::place_below(btn_exit, ls_id, library::lr_left, 1);
  library::fit_form(this, btn_exit, ls_id);
  library::centre_on_screen(this);
  // Loading appends the letters and nothing empties the list on closing, so a repeated load would
  // otherwise double them.
  ls_id->clear();
  for (char c = 'A'; c <= 'Z'; ++c) ls_id->addItem(QString(QChar(c)));
  for (char c = 'a'; c <= 'z'; ++c) ls_id->addItem(QString(QChar(c)));
  frm_commzelm::select_list_item(ls_id, unit_id());
}

void frm_id::btn_exit_click() {
  // The letter must be stored first, since connect_instrument takes no argument and uses the
  // stored settings.
  set_unit_id(selected_text(ls_id));
  connect_instrument();
  // Read after reconnecting, so the reply is the new unit's. The flag is set both ways: moving
  // from a "+" unit to a plain one turns swapping off again.
  library::set_hex_byte_swap(version_reply().find('+') != std::string::npos);
  unload();
}

}  // namespace zlink
