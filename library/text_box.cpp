/*
 * Extends the line edit with focus signals that skip window switches and popups, and with optional
 * selection on entry.
 */
#include "library/text_box.h"

#include <QFocusEvent>

namespace library {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {}

void TextBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // Runs after the base handler, so this selection replaces any made there.
  if (select_on_focus_) setSelection(0, 100);
  if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) emit got_focus();
}

void TextBox::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) emit lost_focus();
}

}  // namespace library
