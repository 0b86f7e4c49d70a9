/*
 * Offers a list of ID letters and accepts one only after an exchange with that unit over the link.
 * Loading fills the list from the opener's `roster_source`; mouse clicks and keyboard moves then
 * both end in `ls_id_click`, which sends the query. A reply closes the form with the letter kept
 * in `new_id_`, while silence clears it and leaves the form open. Two flags guard that path:
 * `loading_` mutes selection changes made by the code, and `mouse_down_` keeps one click from
 * counting twice.
 */
#include "busdeck/frm_id.h"

#include <QEvent>
#include <algorithm>

#include "library/layout_kit.h"
#include "link/modelzelm.h"
#include "platform/boxes.h"

namespace busdeck {

namespace {
constexpr float kTestTimeOut = 0.5f;
constexpr int16_t kTestAttempts = 1;
constexpr int kListRows = 10;
}  // namespace

// A roster of "AC" gives, for adding, the 50 letters "B", "D" to "Z" and "a" to "z". For deleting,
// the roster's own order is kept.
std::string chooser_entries(bool deleting, const std::string& roster) {
  if (deleting) return roster;
  std::string out;
  auto add = [&](char from, char to) {
    for (char c = from; c <= to; ++c)
      if (roster.find(c) == std::string::npos) out += c;
  };
  add('A', 'Z');
  add('a', 'z');
  return out;
}

// Only a reference to `source` is kept, so it must outlive the form.
frm_id::frm_id(QWidget* owner, const roster_source& source) : library::Form(owner), source_(source) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  library::set_font(this, "MS Sans Serif", 9.75, 0);
  ls_id = new QListWidget(this);
  btn_cancel = new library::CommandButton(this);
  btn_cancel->setText("&Cancel");
  set_cancel_button(btn_cancel);
  // A click picks even the entry already selected; the keyboard picks by
  // moving the selection.
  connect(ls_id, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ls_id_click(ls_id->row(item)); });
  // Pressing the mouse moves the current row before the click is reported. Without the flag, one
  // click on a new entry would query the unit twice.
  connect(ls_id, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!mouse_down_) ls_id_click(row);
  });
  // The list's mouse events arrive at its viewport, not at the list widget itself.
  ls_id->viewport()->installEventFilter(this);
  connect(btn_cancel, &QPushButton::clicked, this, &frm_id::btn_cancel_click);
}

bool frm_id::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ls_id->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) mouse_down_ = true;
    if (event->type() == QEvent::MouseButtonRelease) mouse_down_ = false;
  }
  return library::Form::eventFilter(watched, event);
}

void frm_id::form_load() {
  // Clearing the list and selecting its first row both emit `currentRowChanged`; without the flag
  // the form would query a unit before the user chose one.
  loading_ = true;
  new_id_.clear();
  const bool deleting = source_.delete_id();
  setWindowTitle(deleting ? "Delete Zelm Id" : "Add Zelm Id");
  ls_id->clear();
  for (char c : chooser_entries(deleting, source_.id_string())) ls_id->addItem(QString(QChar(c)));
  if (ls_id->count() > 0) ls_id->setCurrentRow(0);

  library::place_at(ls_id, -1, -1, -1);
  const double m = library::layout_margin();
  const double row = library::text_height(this, "Xg");
  // As wide as the button's caption, or as the title bar needs to show the
  // window's caption; the list shows whole rows.
  library::set_width(ls_id, std::max(library::text_width(this, "&Cancel") + 6 * m,
                                     library::caption_scale_width(this) - 2 * m));
  library::set_height(ls_id, library::list_height(ls_id, kListRows));
  library::set_height(btn_cancel, row + 3 * m);
  library::set_width(btn_cancel, library::width(ls_id));
  library::place_below(btn_cancel, ls_id, library::lr_left, 1);
  library::fit_form(this, btn_cancel, ls_id);
  library::centre_on_screen(this);
  loading_ = false;
}

void frm_id::ls_id_click(int row) {
  // The row is -1 when the list has no current entry.
  if (loading_ || row < 0 || row >= ls_id->count()) return;
  // The letter is stored first because it is the address of the query, then cleared again if no
  // reply comes. Adding and deleting pass the same test.
  new_id_ = ls_id->item(row)->text().toStdString();
  std::string reply = zlink::transact("VR", kTestTimeOut, kTestAttempts, new_id_);
  if (!reply.empty()) {
    unload();
    return;
  }
  platform::message_box("Can't communicate with the Zelm whose id is " + new_id_, platform::kOkOnly, "");
  new_id_.clear();
}

void frm_id::btn_cancel_click() {
  new_id_.clear();
  unload();
}

}  // namespace busdeck
