#include "library/colour.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QWidget>
#include <cmath>

namespace library {

namespace {
// A check box or an option button paints its caption on the window
// background: its back colour is that background, not a button face.
bool is_check_or_option(const QWidget* w) {
  return qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

QPalette::ColorRole back_role(const QWidget* w) {
  if (is_check_or_option(w)) return QPalette::Window;
  if (qobject_cast<const QAbstractButton*>(w)) return QPalette::Button;
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w)) return QPalette::Base;
  return QPalette::Window;
}

QPalette::ColorRole fore_role(const QWidget* w) {
  if (is_check_or_option(w)) return QPalette::WindowText;
  if (qobject_cast<const QAbstractButton*>(w)) return QPalette::ButtonText;
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w)) return QPalette::Text;
  return QPalette::WindowText;
}

// The suite's style for a button with a back colour of its own: its face is
// filled with exactly the palette's button colour (pressed: a little
// darker), where Fusion lightens and desaturates it into a pastel. The
// outline is Fusion's, in the highlight colour when the button is the
// default or has the keyboard focus; the label, the focus frame and the
// disabled text are drawn by Fusion as for any button.
class FlatButtonStyle : public QProxyStyle {
 public:
  FlatButtonStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_PanelButtonCommand) return QProxyStyle::drawPrimitive(element, option, painter, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const bool enabled = option->state & State_Enabled;
    const bool down = option->state & (State_Sunken | State_On);
    const bool is_default = button && (button->features & QStyleOptionButton::DefaultButton) && enabled;
    const bool focused = (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
    QColor face = option->palette.color(QPalette::Button);
    QColor outline = option->palette.color(QPalette::Window).darker(140);
    if (is_default || focused) outline = option->palette.color(QPalette::Highlight).darker(125);
    if (!enabled) outline = outline.lighter(115);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(outline);
    painter->setBrush(down ? face.darker(110) : face);
    painter->drawRoundedRect(r, 2.0, 2.0);
    painter->restore();
  }
};

QStyle* flat_button_style() {
  static QStyle* style = [] {
    auto* s = new FlatButtonStyle;
    s->setParent(qApp);  // goes with the application, after every window
    return s;
  }();
  return style;
}

}  // namespace

bool painted_flat(const QWidget* button) { return button->style() == flat_button_style(); }

QColor bgr_colour(int32_t bgr) {
  auto v = static_cast<uint32_t>(bgr);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int32_t colour_bgr(const QColor& c) {
  return static_cast<int32_t>(static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
                              static_cast<uint32_t>(c.blue()) << 16);
}

namespace {
// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(const QColor& c) {
  auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor blend(const QColor& a, const QColor& b, double part_of_b) {
  auto mix = [part_of_b](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * part_of_b)); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}
}  // namespace

QColor contrasting_text_colour(const QColor& back) {
  // Contrast ratios (L1 + 0.05) / (L2 + 0.05) against black and against white.
  const double l = luminance(back);
  const double with_black = (l + 0.05) / 0.05, with_white = 1.05 / (l + 0.05);
  return with_black >= with_white ? QColor(Qt::black) : QColor(Qt::white);
}

QColor button_face_colour() { return QApplication::palette().color(QPalette::Button); }
QColor button_text_colour() { return QApplication::palette().color(QPalette::ButtonText); }

void set_back_colour(QWidget* w, const QColor& colour) {
  const QPalette& current = w->palette();
  const QPalette::ColorRole role = back_role(w);
  const QColor disabled_text = blend(contrasting_text_colour(colour), colour, 0.4);
  const bool same = current.color(QPalette::Active, role) == colour &&
                    current.color(QPalette::Inactive, role) == colour &&
                    current.color(QPalette::Disabled, role) == colour &&
                    current.color(QPalette::Disabled, fore_role(w)) == disabled_text;
  if (!same) {
    QPalette p = current;
    p.setColor(role, colour);
    p.setColor(QPalette::Disabled, fore_role(w), disabled_text);
    w->setPalette(p);
  }
  // Setting the same colours, role or style again would still cost a
  // palette, a repaint or a repolish of the control: the IO boxes are set
  // four times a second.
  if (role == QPalette::Window) {
    if (w->backgroundRole() != role) w->setBackgroundRole(role);  // a check box fills with the Button role otherwise
    w->setAutoFillBackground(true);
  }
  if (role == QPalette::Button && w->style() != flat_button_style()) w->setStyle(flat_button_style());
}

void set_fore_colour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(fore_role(w), colour);
  w->setPalette(p);
}

void set_readable_colours(QWidget* w, const QColor& back) {
  set_back_colour(w, back);
  set_fore_colour(w, contrasting_text_colour(back));
}

QColor back_colour(const QWidget* w) { return w->palette().color(back_role(w)); }
QColor fore_colour(const QWidget* w) { return w->palette().color(fore_role(w)); }

void reset_back_colour(QWidget* w) {
  QPalette p = w->palette();
  QPalette::ColorRole role = back_role(w);
  QPalette inherited = w->parentWidget() ? w->parentWidget()->palette() : QApplication::palette();
  p.setColor(role, role == QPalette::Button ? QApplication::palette().color(QPalette::Button) : inherited.color(role));
  p.setColor(QPalette::Disabled, fore_role(w), inherited.color(QPalette::Disabled, fore_role(w)));
  w->setPalette(p);
  if (role == QPalette::Button && w->style() == flat_button_style()) w->setStyle(nullptr);  // the application's style
}

}  // namespace library
