/*
 * Runs the life cycle, key handling and kept drawing of the windows built on Form. Showing a
 * window loads it first if needed, and a modal showing then waits in a local event loop until
 * unload() quits it. Frame closes also end in unload(), so loaded_, unloading_ and modal_loop_
 * together decide what a showing or closing may do. Button presses by key move the focus before
 * clicking, and a menu bar shifts the controls and the canvas below itself.
 */
#include "library/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyle>
#include <algorithm>

#include "library/layout_kit.h"

namespace library {

void init_application_style() {
  QStyle* fusion = QApplication::setStyle("Fusion");
  if (fusion) QApplication::setPalette(fusion->standardPalette());
}

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent) { setAutoDefault(false); }

void CommandButton::press() {
  if (!isEnabled() || !isVisible()) return;
  setFocus(Qt::ShortcutFocusReason);
  click();
}

bool CommandButton::event(QEvent* e) {
  // An ambiguous access key, shared by several controls, goes to Qt's own handling, which does not
  // click.
  if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
    press();
    return true;
  }
  return QPushButton::event(e);
}

namespace {
constexpr Qt::WindowFlags kFixedNoControlBox = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
constexpr Qt::WindowFlags kFixedWithControlBox = kFixedNoControlBox | Qt::WindowCloseButtonHint;
}  // namespace

Form::Form(QWidget* owner) : QWidget(owner, kFixedNoControlBox), canvas_(this) {
  set_fixed_border(true);
  setFont(make_font("MS Sans Serif", 8.25, 0));
}

void Form::set_default_button(QAbstractButton* button) {
  // Only a QPushButton can carry the default mark; another kind of button is still stored and
  // pressed by Enter.
  if (auto* old = qobject_cast<QPushButton*>(default_button_.data())) old->setDefault(false);
  default_button_ = button;
  if (auto* marked = qobject_cast<QPushButton*>(button)) marked->setDefault(true);
}

Form::~Form() {
  if (modal_loop_) modal_loop_->quit();
}

void Form::set_control_box(bool on) {
  control_box_ = on;
  bool shown = isVisible();
  // Changing the window flags hides a shown window, hence the show() afterwards.
  setWindowFlags(on ? kFixedWithControlBox : kFixedNoControlBox);
  if (shown) show();
}

void Form::set_content_enabled(bool on) {
  // The isEnabled() test keeps a second disabling from overwriting the remembered control.
  if (!on && isEnabled()) focus_while_disabled_ = focusWidget();
  setEnabled(on);
  if (on && focus_while_disabled_) {
    focus_while_disabled_->setFocus(Qt::OtherFocusReason);
    focus_while_disabled_ = nullptr;
  }
}

void Form::load_if_needed() {
  if (loaded_) return;
  // Set before form_load() so that an unload() called during the load takes effect and a nested
  // showing does not load twice.
  loaded_ = true;
  form_load();
}

void Form::show_modal() {
  load_if_needed();
  if (!loaded_) return;  // the load unloaded the window again
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  // The enclosing loop is kept for a showing from inside the window's own handlers: unload() quits
  // the innermost loop, and the outer one is put back afterwards.
  QEventLoop* outer = modal_loop_;
  modal_loop_ = &loop;
  // Showing can run handlers that unload the window; a quit() before exec() would be lost and the
  // wait would not end.
  if (loaded_) loop.exec();
  modal_loop_ = outer;
}

void Form::show_modeless() {
  load_if_needed();
  if (!loaded_) return;
  setWindowModality(Qt::NonModal);
  show();
}

void Form::unload() {
  if (!loaded_ || unloading_) return;
  // Stops hide() or form_unload() from re-entering the unload, and lets closeEvent accept a close
  // meanwhile.
  unloading_ = true;
  hide();
  setWindowModality(Qt::NonModal);
  loaded_ = false;
  form_unload();
  if (modal_loop_) modal_loop_->quit();
  unloading_ = false;
}

void Form::press(QAbstractButton* button) {
  if (!button || !button->isEnabled() || !button->isVisible()) return;
  if (auto* command = qobject_cast<CommandButton*>(button)) {
    command->press();
    return;
  }
  button->setFocus(Qt::ShortcutFocusReason);
  button->click();
}

void Form::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowTitleChange && loaded_) widen_to_caption(this);
  // A window that a modal window of the program blocks never comes above
  // it: activated (its frame clicked, another program ending), it raises the
  // modal window again.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this && modal->isVisible()) modal->raise();
  }
  QWidget::changeEvent(e);
}

void Form::keyPressEvent(QKeyEvent* e) {
  // Keypad Enter carries the keypad modifier, so that one is let through; Shift, Ctrl or Alt
  // combinations go to Qt.
  if (e->modifiers() & ~(Qt::KeypadModifier)) return QWidget::keyPressEvent(e);
  switch (e->key()) {
    case Qt::Key_Escape:
      press(cancel_button_);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      auto* focused = qobject_cast<QPushButton*>(focusWidget());
      press(focused && focused->window() == this ? focused : default_button_.data());
      return;
    }
    default:
      QWidget::keyPressEvent(e);
  }
}

void Form::closeEvent(QCloseEvent* e) {
  if (unloading_) return e->accept();
  // Ignored even when the request is granted, since unload() does the hiding itself.
  e->ignore();
  if (close_requested()) unload();
}

QMenuBar* Form::menu_bar() {
  if (menu_bar_) return menu_bar_;
  menu_bar_ = new QMenuBar(this);
  menu_bar_->setNativeMenuBar(false);
  // The bar's height with a caption in it, fixed so that the client area does
  // not move when menus come and go.
  QAction* probe = menu_bar_->addAction("X");
  int bar_height = menu_bar_->sizeHint().height();
  menu_bar_->removeAction(probe);
  delete probe;
  menu_bar_->setFixedHeight(bar_height);
  // Controls already placed keep their places in the client area.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child != menu_bar_ && !child->isWindow()) child->move(child->x(), child->y() + bar_height);
  setProperty("menu_bar_height", bar_height);
  place_menu_bar();
  // Adding the bar resizes nothing, so the canvas is cut here: a 300 pixel high window with a 22
  // pixel bar leaves 278.
  canvas_.resize(QSize(QWidget::width(), std::max(0, QWidget::height() - bar_height)));
  menu_bar_->show();
  return menu_bar_;
}

void Form::place_menu_bar() {
  if (menu_bar_) menu_bar_->setGeometry(0, 0, QWidget::width(), menu_bar_->height());
}

void Form::paintEvent(QPaintEvent*) {
  QPainter p(this);
  canvas_.paint_on(p, QPoint(0, client_top(this)));
}

void Form::resizeEvent(QResizeEvent* e) {
  canvas_.resize(QSize(QWidget::width(), std::max(0, QWidget::height() - client_top(this))));
  place_menu_bar();
  QWidget::resizeEvent(e);
}

}  // namespace library
