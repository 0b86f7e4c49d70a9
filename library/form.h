#pragma once
// The base of the suite's windows. It gives every window the behaviour of
// the platform the programs were designed on:
// - a modal showing runs a private event loop that ends only when the window
//   unloads (hiding a modal window does not end it), so one window instance
//   can be shown again from inside its own handlers;
// - a window without a control box cannot be closed from its frame, and a
//   close request that the window refuses is ignored;
// - Escape presses the cancel button only, Enter the focused button or the
//   default button, each taking the focus first so that a text box left for
//   it is checked before the button acts;
// - what the window draws is kept (a backing image behind the controls);
// - a loaded window whose caption changes widens when the caption needs it.
// Buttons are `CommandButton`s: pressed by their access key they too take
// the focus first.
// A window's font, unless it sets its own, is the one its platform gave a
// form: "MS Sans Serif" 8.25 (the suite's sans-serif mapping).

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "library/canvas.h"

class QEventLoop;
class QMenuBar;

namespace library {

// The look of every window of the suite: the Fusion style with its own
// palette, whatever the desktop's theme, so that button back colours show
// and every window looks as it was laid out. Each program's main calls it
// right after creating the QApplication, and so does the test main.
void init_application_style();

class CommandButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CommandButton(QWidget* parent = nullptr);
  // Focus first, then the click: what an access key and Enter do.
  void press();

 protected:
  bool event(QEvent* event) override;
};

class Form : public QWidget {
  Q_OBJECT
 public:
  explicit Form(QWidget* owner = nullptr);
  ~Form() override;

  // Loads the window when it is not loaded and shows it modally; returns
  // when the window has been unloaded.
  void show_modal();
  // Loads the window when it is not loaded and shows it beside its caller.
  void show_modeless();
  // Hides the window, ends its modal wait and lets the window drop what it
  // built at load (`form_unload`). Does nothing when the window is not loaded.
  void unload();
  bool is_loaded() const { return loaded_; }

  // A title bar with a close button (the control box); without one the
  // frame cannot close the window.
  void set_control_box(bool on);
  // A fixed border (the default): the user cannot resize the window, and the
  // layout kit's sizes become its fixed size.
  void set_fixed_border(bool on) { setProperty("fixed_border", on); }
  // The button that Enter presses; it is marked as the default button.
  void set_default_button(QAbstractButton* button);
  void set_cancel_button(QAbstractButton* button) { cancel_button_ = button; }
  QAbstractButton* default_button() const { return default_button_; }
  QAbstractButton* cancel_button() const { return cancel_button_; }

  // Disables or enables the window's content. The control that had the
  // focus gets it back when the window is enabled again (Qt moves the focus
  // off a control that is disabled, and with every control disabled drops it).
  void set_content_enabled(bool on);

  // The window's kept drawing, in twips unless a scale is set.
  Canvas& canvas() { return canvas_; }

  // The window's menu bar, made on the first call. With it the client area
  // (the twips of the controls, `scale_height`, the kept drawing) begins
  // below the bar, as a menu bar belongs to a window's frame.
  QMenuBar* menu_bar();

 protected:
  // Builds the window's content; runs before each showing of an unloaded window.
  virtual void form_load() {}
  // Drops what `form_load` built; runs when the window unloads.
  virtual void form_unload() {}
  // A close request from the frame: true unloads the window. The default
  // allows it only with a control box.
  virtual bool close_requested() { return control_box_; }

  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void load_if_needed();
  static void press(QAbstractButton* button);

  void place_menu_bar();

  Canvas canvas_;
  QMenuBar* menu_bar_ = nullptr;
  bool loaded_ = false;
  bool unloading_ = false;
  bool control_box_ = false;
  QEventLoop* modal_loop_ = nullptr;
  QPointer<QAbstractButton> default_button_;
  QPointer<QAbstractButton> cancel_button_;
  QPointer<QWidget> focus_while_disabled_;
};

}  // namespace library
