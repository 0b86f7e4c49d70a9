// The function buttons and keys of frm_485, the clicks on its reading and
// efficiency labels, and the reordering of units by dragging their names.
//
// A calibration signal that was applied is always released: while one is
// applied the poll cycle leaves the two CAL buttons as they are (applying
// the signal can raise a status alarm), and a release by mouse or key
// wherever it happens (a popup menu takes the input without deactivating
// the window), a menu or a dialog showing, the focus moving, the window
// losing the activation, or the window closing sends "ASA" to every unit.
// A release that arrives while a cycle or the press is still sending waits
// for it to end.
#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

#include "busdeck/busdeck_bas.h"
#include "busdeck/channel_table.h"
#include "busdeck/frm_485.h"
#include "busdeck/frm_limit.h"
#include "busdeck/frm_limit2.h"
#include "busdeck/unit_roster.h"
#include "library/colour.h"

namespace busdeck {

namespace {

constexpr size_t kPlusCal = 7, kMinusCal = 8;
constexpr size_t kClickButtons = 7;
constexpr size_t kSettingsButton = 5, kSaveButton = 6;
constexpr const char* kButtonCommands[] = {"T1", "T0", "KYD", "KYE", "KYF"};
constexpr const char* kNameMime = "application/x-busdeck-unit-name";
constexpr int kReleaseRetryMs = 10;

template <class Control>
std::optional<size_t> index_in(const std::vector<Control*>& array, const QObject* object) {
  auto at = std::find(array.begin(), array.end(), object);
  if (at == array.end()) return std::nullopt;
  return static_cast<size_t>(at - array.begin());
}

bool is_mouse_press(QEvent::Type t) { return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick; }

// The release of a keypad plus or minus key, not one of its repeats.
bool is_keypad_release(const QEvent* event, Qt::Key key) {
  if (event->type() != QEvent::KeyRelease) return false;
  const auto* k = static_cast<const QKeyEvent*>(event);
  return (k->modifiers() & Qt::KeypadModifier) && k->key() == key && !k->isAutoRepeat();
}

// A popup menu or a dialog of any window showing: it takes the input.
bool shows_menu_or_dialog(const QWidget* widget, const QEvent* event) {
  if (event->type() != QEvent::Show || !widget->isWindow()) return false;
  return widget->windowType() == Qt::Popup || widget->windowType() == Qt::Dialog || widget->isModal();
}

void show_row_colour(QWidget* label, const bus_channel& row) {
  library::set_readable_colours(label, row.colour_index != 0 ? library::bgr_colour(row.colour)
                                                            : library::button_face_colour());
}

}  // namespace

void frm_485::wire_function_buttons() {
  for (size_t i = 0; i < kClickButtons; ++i)
    connect(btn_function[i], &QPushButton::clicked, this, [this, i] { function_click(i); });
  keypad_presses_.on_key_press_ended([this](int) { cal_release(); });
  qApp->installEventFilter(this);
}

void frm_485::send_to_all(const std::string& command) {
  for (char id : unit_roster()) ask_unit(command, std::string(1, id));
}

void frm_485::function_click(size_t index) {
  if (index >= kClickButtons) return;
  for (auto* b : btn_function) b->setEnabled(false);
  able_timer(false);
  if (index < kSettingsButton) {
    send_to_all(kButtonCommands[index]);
  } else if (index == kSettingsButton) {
    frm_limit grid(this, *this);
    grid.show_modal();
    colour_row_labels();
    build_channel_table();
  } else if (index == kSaveButton) {
    save_button_action();
  }
  for (size_t i = 0; i < kClickButtons; ++i) btn_function[i]->setEnabled(true);
  btn_function[index]->setFocus();
  able_timer(true);
}

// Every row's label in its row colour; a row without a label (the table can
// lag behind the roster) is skipped, the rebuild that follows brings it up.
void frm_485::colour_row_labels() {
  const auto& table = channel_table();
  const size_t channel_rows = 3 * static_cast<size_t>(unit_count);
  for (size_t i = 0; i < table.size(); ++i) {
    QLabel* label = nullptr;
    if (i < channel_rows && i < lb_data.size()) label = lb_data[i];
    if (i >= channel_rows && i - channel_rows < lb_eff.size()) label = lb_eff[i - channel_rows];
    if (label) show_row_colour(label, table[i]);
  }
}

void frm_485::cal_press(size_t index) {
  if ((index != kPlusCal && index != kMinusCal) || cal_busy_ || lv_graphing_data_flag) return;
  cal_busy_ = true;
  able_timer(false);
  setEnabled(false);
  cal_signal_ = index;
  send_to_all(std::string("AS") + static_cast<char>('B' + index - kPlusCal));
  setEnabled(true);
  able_timer(true);
  cal_busy_ = false;
  if (release_pending_) cal_release();
}

void frm_485::cal_release() {
  if (cal_signal_ == 0) {
    release_pending_ = false;
    return;
  }
  if (cal_busy_ || lv_graphing_data_flag) {
    release_pending_ = true;
    if (lv_graphing_data_flag) QTimer::singleShot(kReleaseRetryMs, this, &frm_485::cal_release);
    return;
  }
  release_pending_ = false;
  cal_busy_ = true;
  able_timer(false);
  setEnabled(false);
  cal_signal_ = 0;
  send_to_all("ASA");
  setEnabled(true);
  able_timer(true);
  cal_busy_ = false;
}

// The window sees keys before its controls, the CAL buttons get a press of
// any mouse button, the labels their clicks and drags.
bool frm_485::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == this && type == QEvent::WindowDeactivate) cal_release();
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget && cal_signal_ != 0 && ends_cal_signal(widget, event)) cal_release();
  if (!widget || widget->window() != this) return library::Form::eventFilter(watched, event);
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) return key_event(static_cast<QKeyEvent*>(event));
  if (is_mouse_press(type)) {
    for (size_t i : {kPlusCal, kMinusCal})
      if (watched == btn_function[i] && btn_function[i]->isEnabled()) cal_press(i);
  }
  if (type == QEvent::MouseButtonRelease && cal_signal_ != 0) {
    cal_release();
    return false;
  }
  return label_event(watched, event);
}

// What ends an applied signal: in another window of the program (a popup
// menu takes the input without deactivating this one) a mouse release or
// the release of its keypad key, which this window's own handlers see
// here; anywhere a menu or a dialog showing, or the focus moving on other
// than to the signal's own button (a key press gives it the focus after the
// press; the press's own sending moves the focus while it disables the
// window).
bool frm_485::ends_cal_signal(const QWidget* watched, const QEvent* event) const {
  if (event->type() == QEvent::FocusIn) return !cal_busy_ && watched != btn_function[cal_signal_];
  if (shows_menu_or_dialog(watched, event)) return true;
  if (watched->window() == this) return false;
  if (event->type() == QEvent::MouseButtonRelease) return true;
  return is_keypad_release(event, cal_signal_ == kPlusCal ? Qt::Key_Plus : Qt::Key_Minus);
}

bool frm_485::key_event(QKeyEvent* event) {
  if (!(event->modifiers() & Qt::KeypadModifier)) return false;
  size_t index = 0;
  if (event->key() == Qt::Key_Plus && (btn_function[kPlusCal]->isEnabled() || cal_signal_ == kPlusCal))
    index = kPlusCal;
  else if (event->key() == Qt::Key_Minus && (btn_function[kMinusCal]->isEnabled() || cal_signal_ == kMinusCal))
    index = kMinusCal;
  if (index == 0) return false;
  // A held key repeats as release and press pairs: each press applies the
  // signal again, a release ends it only when it is not half of such a pair.
  keypad_presses_.new_press(event);
  if (event->type() == QEvent::KeyPress) cal_press(index);
  btn_function[index]->setFocus();  // after the action, which disables the window for its time
  return true;
}

bool frm_485::label_event(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    auto* label = static_cast<QWidget*>(watched);
    if (!label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) return false;
    if (auto i = index_in(lb_data, watched); i && *i < 3 * static_cast<size_t>(unit_count)) {
      data_label_click(*i);
      return true;
    }
    if (auto j = index_in(lb_eff, watched); j && static_cast<int>(*j) < efficiency_count()) {
      data_label_click(3 * static_cast<size_t>(unit_count) + *j);
      return true;
    }
    return false;
  }
  auto name = index_in(lb_name, watched);
  if (!name) return false;
  if (type == QEvent::MouseButtonPress) {
    drag_label_ = lb_name[*name];
    drag_start_ = static_cast<QMouseEvent*>(event)->position().toPoint();
  } else if (type == QEvent::MouseMove && drag_label_ == watched &&
             (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) &&
             (static_cast<QMouseEvent*>(event)->position().toPoint() - drag_start_).manhattanLength() >=
                 QApplication::startDragDistance()) {
    drag_label_ = nullptr;
    auto* drag = new QDrag(lb_name[*name]);
    auto* data = new QMimeData;
    data->setData(kNameMime, QByteArray::number(static_cast<qulonglong>(*name)));
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    return true;
  } else if (type == QEvent::DragEnter || type == QEvent::DragMove) {
    auto* drop = static_cast<QDropEvent*>(event);
    if (drop->mimeData()->hasFormat(kNameMime)) drop->acceptProposedAction();
    return true;
  } else if (type == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    bool ok = false;
    const size_t source = drop->mimeData()->data(kNameMime).toULongLong(&ok);
    if (!ok) return false;
    drop->acceptProposedAction();
    name_drop(source, *name);
    return true;
  }
  return false;
}

void frm_485::data_label_click(size_t row) {
  auto& table = channel_table();
  if (row >= table.size()) return;
  able_timer(false);
  selected_channel = static_cast<int16_t>(row);
  {
    frm_limit2 dialog(this, *this);
    dialog.show_modal();
  }
  bus_channel& r = table[row];
  r.colour = r.colour_index != 0 ? palette_colour(r.colour_index) : 0;
  const size_t channel_rows = 3 * static_cast<size_t>(unit_count);
  QLabel* label = row < channel_rows ? lb_data[row] : lb_eff[row - channel_rows];
  show_row_colour(label, r);
  build_channel_table();
  able_timer(true);
}

void frm_485::name_drop(size_t source, size_t target) {
  const std::string roster = unit_roster();
  if (source >= roster.size() || target >= roster.size()) return;
  able_timer(false);
  set_unit_roster(move_char(roster, static_cast<int16_t>(source + 1), static_cast<int16_t>(target + 1)));
  build_channel_table();
  able_timer(true);
}

}  // namespace busdeck
