#pragma once
// The user's own gestures on a shown window, as the window system delivers
// them: a press and release of the mouse at a control's place, keys typed
// into the focused control. Tests drive windows through these rather than
// through the controls' setters, so that what a user does is what is tested.

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QString>

namespace zelm_test {

// A left click in the middle of list entry `row` (scrolled into view first).
void click_entry(QListWidget* list, int row);
// A left click in the middle of a button, or of the mark of a check box or
// option button.
void click(QAbstractButton* button);
// Where that click goes, in the button's own coordinates.
QPoint aim(QAbstractButton* button);
// The focus moves to `list` by the Tab key's reason, then the arrow keys move
// its selection from the entry selected to entry `row` (from the first entry
// when none is selected).
void arrow_to_entry(QListWidget* list, int row);
// The focus moves into the box (its text selected, as on Tab), `text` is
// typed over it key by key, then Tab leaves it.
void type_and_tab(QLineEdit* box, const QString& text);
// Space on a button, check box or option button that has the focus.
void space_on(QAbstractButton* button);
// Alt and the letter of the access key ("E&xit": Alt+X) sent to the window.
void alt_key(QWidget* window, char letter);

}  // namespace zelm_test
