#pragma once
// Helpers of the logic I/O dialogs' tests.

#include <QWidget>

namespace zelm_test {

// The control that Tab moves to from `w`: the next in the focus chain that
// takes the focus by Tab and is shown and enabled.
inline QWidget* next_tab(QWidget* w) {
  QWidget* next = w->nextInFocusChain();
  while (next != w && !((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()))
    next = next->nextInFocusChain();
  return next;
}

}  // namespace zelm_test
