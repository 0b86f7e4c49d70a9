#include "dialogs/dialog_frame.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>

#include "dialogs/shared_state.h"
#include "library/colour.h"
#include "library/files.h"
#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "link/connection.h"
#include "link/info_ef12.h"
#include "link/modelzelm.h"
#include "link/numeric.h"
#include "link/passwordzelm.h"

namespace dialogs {

namespace {
constexpr int32_t kRefusedColour = 0x0000FF;  // red
}  // namespace

int32_t put_field_or_kept(int selected, int32_t word_read, int32_t mask) {
  if (selected < 0) return word_read & mask;
  return zlink::field_put(selected, mask);
}

void select_option(const std::vector<QRadioButton*>& group, int index) {
  if (index >= 0 && index < static_cast<int>(group.size())) {
    group[static_cast<size_t>(index)]->setChecked(true);
    return;
  }
  // An exclusive group keeps one option checked: let go of it for a moment.
  for (QRadioButton* option : group) {
    bool exclusive = option->autoExclusive();
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(exclusive);
  }
}

int selected_option(const std::vector<QRadioButton*>& group) {
  for (size_t i = 0; i < group.size(); ++i)
    if (group[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

void select_entry(QListWidget* list, int index) {
  if (index >= 0 && index < list->count()) {
    list->setCurrentRow(index);
    return;
  }
  list->clearSelection();
  list->setCurrentRow(-1);
}

int selected_entry(const QListWidget* list) {
  QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? list->currentRow() : -1;
}

DialogFrame::DialogFrame(QWidget* owner, FrameOptions options) : library::Form(owner), options_(std::move(options)) {
  // The dialogs' sans-serif font. "Arial" finds the Arial-metric face where
  // one is installed, whose widths match the ones the dialogs' design
  // places were made for; any other system takes its default sans-serif.
  library::set_font(this, "Arial", 9.75, 0);
  set_control_box(options_.close_box);
  // The platform window exists from here on, so that the dialog's design
  // sizes, which include its frame, can be set in its constructor.
  create();
  if (options_.per_channel) {
    btn_next = new library::CommandButton(this);
    btn_next->setText("&Next Channel");
    connect(btn_next, &QPushButton::clicked, this, [this] { leave(Leave::next); });
  }
  btn_exit = new library::CommandButton(this);
  btn_exit->setText("E&xit");
  connect(btn_exit, &QPushButton::clicked, this, [this] { leave(Leave::exit); });
}

DialogFrame::~DialogFrame() { qApp->removeEventFilter(this); }

void DialogFrame::add_editing(QWidget* control) { editing_.push_back(control); }

void DialogFrame::add_number_box(library::TextBox* box, NumberBox rules) {
  numbers_.push_back(std::make_unique<NumberEntry>(NumberEntry{box, std::move(rules)}));
  const NumberEntry* entry = numbers_.back().get();
  box->set_select_on_focus(true);
  add_editing(box);
  connect(box, &library::TextBox::lost_focus, this, [this, entry] { number_box_left(*entry); });
  if (entry->rules.check_while_typing)
    connect(box, &QLineEdit::textChanged, this, [this, entry] { number_box_typed(*entry); });
}

void DialogFrame::on_option_selected(const std::vector<QRadioButton*>& group, std::function<void(int)> handler) {
  for (size_t i = 0; i < group.size(); ++i)
    connect(group[i], &QRadioButton::toggled, this, [handler, i](bool on) {
      if (on) handler(static_cast<int>(i));
    });
}

// An entry counts once it is both current and selected. The focus alone
// makes an entry current without selecting it; a mouse press makes the
// entry current first and selects it after, a key or the code selects
// first: both signals are watched, and the handler runs once for each entry
// that becomes the selected one.
void DialogFrame::on_entry_selected(QListWidget* list, std::function<void(int)> handler) {
  auto shown = std::make_shared<int>(-1);
  auto changed = [list, handler, shown] {
    const int row = selected_entry(list);
    if (row == *shown) return;
    *shown = row;
    if (row >= 0) handler(row);
  };
  connect(list, &QListWidget::currentRowChanged, this, changed);
  connect(list, &QListWidget::itemSelectionChanged, this, changed);
  // Emptying the list leaves no entry selected, without a signal of the
  // list's own. (The list itself is not looked at: it may be going.)
  auto emptied = [shown] { *shown = -1; };
  connect(list->model(), &QAbstractItemModel::modelReset, this, emptied);
  connect(list->model(), &QAbstractItemModel::rowsRemoved, this, emptied);
}

std::string DialogFrame::channel_key(std::string_view key) const { return zlink::channel_command(key, n_); }

std::string DialogFrame::read(const std::string& command, float t) { return zlink::query(command, t); }

int32_t DialogFrame::read_word(const std::string& command, float t) {
  return library::hex_to_long(zlink::query(command, t));
}

void DialogFrame::write(const std::string& command, float t) {
  if (!unlocked_) return;
  zlink::send_expect_ok(command, t);  // after Cancel the dialog goes on
}

void DialogFrame::fit_height() {
  double bottom = 0;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow() || !child->isVisibleTo(this)) continue;
    bottom = std::max(bottom, library::top(child) + library::height(child));
  }
  double frame = library::height(this) - library::scale_height(this);
  library::set_height(this, frame + bottom + library::layout_margin());
}

void DialogFrame::form_load() {
  unlocked_ = zlink::edit_menus_unlocked();
  loaded_flag_ = false;
  if (options_.per_channel) n_ = zlink::current_channel();
  // Each opening starts afresh: the load and the lock below decide.
  for (QWidget* control : editing_) control->setEnabled(true);
  load_controls();
  for (const auto& entry : numbers_) entry->text_at_load = entry->box->text().toLatin1().toStdString();
  loaded_flag_ = true;
  if (!unlocked_)
    for (QWidget* control : editing_) control->setEnabled(false);
  // The caption first: the window is at least as wide as it needs, and the
  // layout fills that width.
  if (!options_.caption_prefix.empty())
    setWindowTitle(QString::fromLatin1(zlink::channel_title(options_.caption_prefix)));
  lay_out();
  fit_height();
  library::centre_on_screen(this);
  if (options_.f12) qApp->installEventFilter(this);
}

void DialogFrame::form_unload() {
  qApp->removeEventFilter(this);
  loaded_flag_ = false;
}

bool DialogFrame::close_requested() { return options_.close_box && may_leave(Leave::close_box); }

void DialogFrame::leave(Leave how) {
  if (!may_leave(how)) return;
  if (how == Leave::next) dialogs::next_channel_requested = 1;
  unload();
}

// Key preview: F12 pressed in any control of this window.
bool DialogFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) {
      library::show_message_box(zlink::technical_info_text(), "OK", 0, "", "Courier New", 0, 8, 36);
      return true;
    }
  }
  return library::Form::eventFilter(watched, event);
}

std::string DialogFrame::number_command(const NumberBox& rules) const {
  std::string command = rules.channel ? channel_key(rules.key) : rules.key;
  if (rules.row >= 0) command += zlink::row_letter(rules.row);
  return command;
}

// A text that the user did not change from the one read at load and that
// fails the box's rule is left alone: no box, no write. Otherwise a value
// the instrument holds (a "0" where the rule wants a negative number) would
// keep the user in the box until a number of the user's own is written.
void DialogFrame::number_box_left(const NumberEntry& entry) {
  float value = 0;
  const std::string text = entry.box->text().toLatin1().toStdString();
  if (text == entry.text_at_load) {
    const std::string refused = library::check_number_text(text, value, entry.rules.rule, "");
    if (!refused.empty()) {
      library::debug_trace("dialogs: " + number_command(entry.rules) + " left unwritten, its text \"" + text +
                               "\" as read: " + refused.substr(0, refused.find('\r')),
                           false);
      return;
    }
  }
  if (!library::validate_number_box(entry.box, value, entry.rules.rule)) return;
  if (entry.rules.write) {
    entry.rules.write(value);
    return;
  }
  write(number_command(entry.rules) + library::single_text(value), entry.rules.time_out);
  if (entry.rules.after_write) entry.rules.after_write(value);
}

void DialogFrame::number_box_typed(const NumberEntry& entry) {
  if (!loaded_flag_) return;  // the load's own filling
  float value = 0;
  bool passed = library::validate_number_entry(entry.box, value, entry.rules.rule);
  library::set_back_colour(entry.box, passed ? QApplication::palette().color(QPalette::Base)
                                             : library::bgr_colour(kRefusedColour));
}

}  // namespace dialogs
