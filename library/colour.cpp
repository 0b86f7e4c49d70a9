#include "library/colour.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace library {

namespace {
QPalette::ColorRole back_role(const QWidget* w) {
  if (qobject_cast<const QAbstractButton*>(w)) return QPalette::Button;
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w)) return QPalette::Base;
  return QPalette::Window;
}

QPalette::ColorRole fore_role(const QWidget* w) {
  if (qobject_cast<const QAbstractButton*>(w)) return QPalette::ButtonText;
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w)) return QPalette::Text;
  return QPalette::WindowText;
}
}  // namespace

QColor bgr_colour(int32_t bgr) {
  auto v = static_cast<uint32_t>(bgr);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int32_t colour_bgr(const QColor& c) {
  return static_cast<int32_t>(static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
                              static_cast<uint32_t>(c.blue()) << 16);
}

QColor button_face_colour() { return QApplication::palette().color(QPalette::Button); }
QColor button_text_colour() { return QApplication::palette().color(QPalette::ButtonText); }

void set_back_colour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  QPalette::ColorRole role = back_role(w);
  p.setColor(role, colour);
  w->setPalette(p);
  if (role == QPalette::Window) w->setAutoFillBackground(true);
}

void set_fore_colour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(fore_role(w), colour);
  w->setPalette(p);
}

QColor back_colour(const QWidget* w) { return w->palette().color(back_role(w)); }
QColor fore_colour(const QWidget* w) { return w->palette().color(fore_role(w)); }

void reset_back_colour(QWidget* w) {
  QPalette p = w->palette();
  QPalette::ColorRole role = back_role(w);
  QPalette inherited = w->parentWidget() ? w->parentWidget()->palette() : QApplication::palette();
  p.setColor(role, role == QPalette::Button ? QApplication::palette().color(QPalette::Button) : inherited.color(role));
  w->setPalette(p);
}

}  // namespace library
