#include "tests/support/gestures.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace zelm_test {

void click_entry(QListWidget* list, int row) {
  QListWidgetItem* item = list->item(row);
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

// A check box or option button takes clicks on its mark and caption only:
// the click goes to the middle of its mark, as a user aims it.
QPoint aim(QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  if (qobject_cast<QCheckBox*>(button))
    return button->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, button).center();
  if (qobject_cast<QRadioButton*>(button))
    return button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button).center();
  return button->rect().center();
}

void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, aim(button)); }

void arrow_to_entry(QListWidget* list, int row) {
  list->setFocus(Qt::TabFocusReason);
  int at = list->currentRow();
  if (list->currentItem() == nullptr || !list->currentItem()->isSelected()) {
    // The first arrow key selects the entry that has the focus.
    QTest::keyClick(list, Qt::Key_Home);
    at = 0;
  }
  for (; at < row; ++at) QTest::keyClick(list, Qt::Key_Down);
  for (; at > row; --at) QTest::keyClick(list, Qt::Key_Up);
}

void type_and_tab(QLineEdit* box, const QString& text) {
  box->setFocus(Qt::TabFocusReason);
  box->selectAll();
  if (text.isEmpty())
    QTest::keyClick(box, Qt::Key_Delete);
  else
    QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
}

void space_on(QAbstractButton* button) {
  button->setFocus(Qt::TabFocusReason);
  QTest::keyClick(button, Qt::Key_Space);
}

// The press and the release each go where the focus is at their moment: the
// access key's action may have moved it.
void alt_key(QWidget* window, char letter) {
  auto target = [window] {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == window ? focus : window;
  };
  QTest::keyPress(target(), letter, Qt::AltModifier);
  QTest::keyRelease(target(), letter, Qt::AltModifier);
}

}  // namespace zelm_test
