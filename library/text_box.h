#pragma once
// A one-line text box as the suite's dialogs use it: it tells when the user
// leaves it for another control of the same window (`lost_focus`), and not
// when the focus only goes to another window, such as the box that reports a
// refused value; a number box also selects its text when it gets the focus.

#include <QLineEdit>

namespace library {

class TextBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit TextBox(QWidget* parent = nullptr);
  // Select the text (from 0, 100 characters) whenever the box gets the focus.
  void set_select_on_focus(bool on) { select_on_focus_ = on; }

 signals:
  void got_focus();
  void lost_focus();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool select_on_focus_ = false;
};

}  // namespace library
