/*
 * Provides the label, text fitting and reporting helpers for the lister's sheets. A label is made,
 * then placed and given its font, and only then filled, because fitting measures against the
 * label's current width and takes its font size as the designed one.
 */
#include "cfglist/sheet_labels.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPalette>
#include <algorithm>

#include "library/layout_kit.h"
#include "platform/boxes.h"
#include "platform/printing.h"

namespace cfglist {

void paint_white(QWidget* widget) {
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, Qt::white);
  widget->setPalette(p);
  // Without this the widget would not paint the palette's background itself.
  widget->setAutoFillBackground(true);
}

QLabel* make_sheet_label(QWidget* parent, Qt::Alignment horizontal, bool white) {
  auto* label = new QLabel(parent);
  // Keeps Qt from reading text of the file as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(horizontal | Qt::AlignTop);
  if (white) {
    paint_white(label);
  } else {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    label->setPalette(p);
    label->setAutoFillBackground(true);
  }
  return label;
}

void set_fitted_text(QLabel* label, const QString& text) {
  constexpr double kSmallest = 6;
  constexpr double kStep = 0.25;
  // The first call stores the designed size; later calls start from it again, so a short text
  // after a long one regains full size.
  QVariant designed = label->property("designed_points");
  if (!designed.isValid()) {
    designed = label->font().pointSizeF();
    label->setProperty("designed_points", designed);
  }
  QFont font = label->font();
  font.setPointSizeF(designed.toDouble());
  auto widest = [&](const QFont& f) {
    QFontMetricsF metrics(f);
    double w = 0;
    for (const QString& line : text.split('\n')) w = std::max(w, metrics.horizontalAdvance(line));
    return w;
  };
  // Only the width counts, not the height. An 8.25 point font can shrink nine steps to 6, after
  // which a wider text is cut off.
  while (font.pointSizeF() - kStep >= kSmallest && widest(font) > label->width())
    font.setPointSizeF(font.pointSizeF() - kStep);
  label->setFont(font);
  label->setText(text);
}

void place_label(QLabel* label, double left, double top, double width, double height) {
  // set_bounds takes top before left and height before width.
  library::set_bounds(label, top, left, height, width);
}

void report_to_user(const std::string& message, bool unattended) {
  // An unattended run must not stop at a box waiting for an answer.
  if (!unattended) {
    platform::message_box(message, platform::kOkOnly | platform::kIconExclamation, kListerCaption);
    return;
  }
  platform::print_error(message);
}

bool print_sheet(QWidget& sheet, const std::string& job_name, const QRect& area, bool unattended) {
  std::string error;
  const bool printed = platform::print_widget(sheet, job_name, area, &error);
  // Reporting depends on the error text alone, so a false result without a text stays silent.
  if (!error.empty()) report_to_user(error, unattended);
  return printed;
}

}  // namespace cfglist
