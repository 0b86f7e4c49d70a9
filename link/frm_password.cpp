/*
 * Shows a small tool window that collects one password, or an old one and a new one typed twice,
 * and hands the text over through the shared password dialog state. The constructor builds one row
 * and the two buttons; loading the form reads the mode from that state and adds the other rows
 * before placing everything. Ok checks a new password, stores the result and unloads, while Cancel
 * unloads without storing.
 */
#include "link/frm_password.h"

#include <algorithm>

#include "library/layout_kit.h"
#include "link/password.h"
#include "platform/boxes.h"

namespace zlink {

namespace {

const char* const kEnterCaptions[] = {"Enter password"};
// The order fixes the indexes: on_ok and new_password_accepted read field 0 as current, 1 as new
// and 2 as retyped.
const char* const kChangeCaptions[] = {"Current password", "New password", "Retype New password"};
constexpr double kFieldWidth = 2400;  // twips

// Latin-1 gives one byte per character, so the length check on the result counts characters.
std::string text_of(const library::TextBox* box) { return box->text().toLatin1().toStdString(); }

void make_secret(library::TextBox* box) {
  box->setEchoMode(QLineEdit::Password);
  box->setStyleSheet("lineedit-password-character: 42");  // "*"
}

}  // namespace

frm_password::frm_password(QWidget* owner) : library::Form(owner) {
  setWindowFlag(Qt::Tool, true);  // not in the task bar
  library::set_font(this, "MS Sans Serif", 9.75, 0);
  lb_title.push_back(new QLabel(this));
  txt_password.push_back(new library::TextBox(this));
  btn_ok = new library::CommandButton(this);
  btn_ok->setText("O&k");
  btn_cancel = new library::CommandButton(this);
  btn_cancel->setText("&Cancel");
  lb_title[0]->setObjectName("lb_title(0)");
  txt_password[0]->setObjectName("txt_password(0)");
  btn_ok->setObjectName("btn_ok");
  btn_cancel->setObjectName("btn_cancel");
  set_default_button(btn_ok);
  set_cancel_button(btn_cancel);
  connect(btn_ok, &QPushButton::clicked, this, &frm_password::on_ok);
  connect(btn_cancel, &QPushButton::clicked, this, &frm_password::unload);
}

void frm_password::form_load() {
  // Reset on every load, since Cancel writes no result and an earlier one could otherwise be taken
  // for this dialog's.
  reset_password_dialog_result();
  bool change_mode = password_dialog_mode();
  setWindowTitle(QString::fromLatin1(password_dialog_caption()));
  lay_out(change_mode);
  library::centre_on_screen(this);
  txt_password[0]->setFocus();
}

void frm_password::lay_out(bool change_mode) {
  size_t rows = change_mode ? 3 : 1;
  // Starts at 1 because the constructor made row 0. Fields 1 and 2 are set up only in change mode.
  for (size_t i = 1; i < rows; ++i) {
    library::show_label_item(this, lb_title, i);
    library::show_text_box_item(this, txt_password, i);
  }
  // First, so that the margin of this window (60) is the one in force for
  // every length below, whatever margin an earlier window left.
  library::place_at(lb_title[0], -1, -1, -1);
  const double m = library::layout_margin();
  double caption_width = 0;
  for (size_t i = 0; i < rows; ++i) {
    lb_title[i]->setText(change_mode ? kChangeCaptions[i] : kEnterCaptions[0]);
    lb_title[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption_width =
        std::max(caption_width, library::text_width(lb_title[i]->font(), lb_title[i]->text().toStdString()));
    make_secret(txt_password[i]);
    library::set_width(txt_password[i], kFieldWidth);
  }
  // A second pass, because the widest caption must be known before any label gets its width.
  // copy_size comes before set_width, which then replaces the copied width.
  for (size_t i = 0; i < rows; ++i) {
    library::copy_size(lb_title[i], txt_password[0]);  // the captions take the field's height
    library::set_width(lb_title[i], caption_width + m);
    if (i > 0) library::place_below(lb_title[i], lb_title[i - 1], library::lr_left, 1);
    library::place_right_of(txt_password[i], lb_title[i], library::tb_top, 1);
  }
  library::place_below(btn_ok, lb_title[rows - 1], library::lr_centre, 1);
  library::place_below(btn_cancel, txt_password[rows - 1], library::lr_centre, 1);
  if (windowState() == Qt::WindowNoState) library::fit_form(this, txt_password[0], btn_ok);
  // Rows 1 and 2 are added after the buttons, so the tab order is chained explicitly: 0 to 1, 1 to
  // 2. A single row needs no link.
  for (size_t i = 0; i + 1 < rows; ++i) setTabOrder(txt_password[i], txt_password[i + 1]);
}

// A mismatch always refuses; a short password only asks. With "ab" typed twice, Yes returns false
// and keeps the dialog open, while No accepts "ab". An empty pair takes the same path.
bool frm_password::new_password_accepted() {
  std::string fresh = text_of(txt_password[1]);
  if (fresh != text_of(txt_password[2])) {
    platform::message_box("Passwords are not the same!\r\nNOT changing password", platform::kIconCritical, "");
    return false;
  }
  if (fresh.size() < 3) {
    int answer =
        platform::message_box("Password must be 3 characters minimum\r\n\r\nDo you want to retype the new password?",
                              platform::kYesNo | platform::kIconCritical, "");
    if (answer == platform::kYes) return false;
  }
  return true;
}

void frm_password::on_ok() {
  if (password_dialog_mode()) {
    // Returning before unload leaves the window open with its entries for another try.
    if (!new_password_accepted()) return;
    set_password_dialog_result(true, text_of(txt_password[0]), text_of(txt_password[1]));
  } else {
    set_password_dialog_result(true, text_of(txt_password[0]), "");
  }
  unload();
}

}  // namespace zlink
