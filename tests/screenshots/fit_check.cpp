#include "tests/screenshots/fit_check.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <algorithm>
#include <optional>
#include <sstream>

#include "library/layout_kit.h"

namespace zelm_shots {

namespace {

std::string size_text(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// What a control's text needs against the room its style gives it; an
// empty string when the text fits (or the control shows no text).
struct Need {
  QSize text;
  QRect room;
};

// A text's size as drawn: its widest line's advance across, and down from
// the first line's ink to the last line's (a line's leading and the room a
// font keeps for accents it does not use are no part of what shows).
QSize drawn_size(const QFontMetrics& fm, const QString& text, bool mnemonics = false) {
  QString plain = text;
  plain.replace("\r\n", "\n").replace('\r', '\n');
  if (mnemonics) plain.replace("&&", QChar(1)).remove('&').replace(QChar(1), "&");
  const QStringList lines = plain.split('\n');
  int width = 0, ink = 0;
  for (const QString& line : lines) {
    width = std::max(width, fm.horizontalAdvance(line));
    if (!line.trimmed().isEmpty()) ink = std::max(ink, fm.tightBoundingRect(line).height());
  }
  int last = static_cast<int>(lines.size()) - 1;
  while (last > 0 && lines[last].trimmed().isEmpty()) --last;  // a closing line end shows nothing
  return QSize(width, last * fm.lineSpacing() + ink);
}

std::optional<Need> label_need(const QLabel* l) {
  if (l->text().isEmpty() || Qt::mightBeRichText(l->text())) return std::nullopt;
  const QFontMetrics fm(l->font());
  const int m = l->margin();
  QRect room = l->contentsRect().adjusted(m, m, -m, -m);
  if (l->wordWrap()) {
    const QRect r = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, l->text());
    return Need{QSize(0, r.height()), room};
  }
  return Need{drawn_size(fm, l->text()), room};
}

std::optional<Need> button_need(const QAbstractButton* b) {
  if (b->text().isEmpty()) return std::nullopt;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  QStyle::SubElement room_of = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(b)) room_of = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton*>(b)) room_of = QStyle::SE_RadioButtonContents;
  const QRect room = b->style()->subElementRect(room_of, &opt, b);
  return Need{drawn_size(QFontMetrics(b->font()), b->text(), true), room};
}

std::optional<Need> line_edit_need(const QLineEdit* e) {
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
  // The box's own margins round its text: two pixels across, one down.
  const QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).adjusted(2, 1, -2, -1);
  return Need{drawn_size(QFontMetrics(e->font()), e->displayText()), room};
}

std::optional<Need> combo_need(const QComboBox* c) {
  QStyleOptionComboBox opt;
  opt.initFrom(c);
  opt.editable = c->isEditable();
  const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
  return Need{drawn_size(QFontMetrics(c->font()), c->currentText()), room};
}

std::optional<Need> group_need(const QGroupBox* g) {
  if (g->title().isEmpty()) return std::nullopt;
  // The title starts a few pixels in from the frame's left edge.
  return Need{drawn_size(QFontMetrics(g->font()), g->title(), true) + QSize(8, 0), g->rect()};
}

std::optional<Need> text_need(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return label_need(l);
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return button_need(b);
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return line_edit_need(e);
  if (auto* c = qobject_cast<const QComboBox*>(w)) return combo_need(c);
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return group_need(g);
  return std::nullopt;
}

// A list shows whole rows: all of them, or a whole number of them.
std::string list_fault(const QListWidget* list) {
  if (list->count() == 0) return {};
  const int row = list->sizeHintForRow(0);
  const int room = list->viewport()->height();
  if (row <= 0 || list->count() * row <= room || room % row == 0) return {};
  std::ostringstream out;
  out << "rows of " << row << " in " << room;
  return out.str();
}

// Controls as the text file lists them: inside containers too, not the
// inner parts of a control.
bool is_container(const QWidget* w) {
  const std::string name = w->metaObject()->className();
  return w->inherits("QGroupBox") || name == "QFrame" || name == "QWidget";
}

void check_controls(const QWidget* window, const QWidget* parent, const QRect& client,
                    std::string (*name_of)(const QWidget*), Fit& fit) {
  for (const QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isWindow() || !w->isVisibleTo(window)) continue;
    if (qobject_cast<const QMenuBar*>(w) == nullptr) {
      QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
      // A line's widget reaches half its pen beyond the line's ends.
      if (w->inherits("library::Line")) r.adjust(1, 1, -1, -1);
      if (!client.contains(r)) fit.inside.push_back(name_of(w));
    }
    if (auto need = text_need(w)) {
      if (need->text.width() > need->room.width() || need->text.height() > need->room.height())
        fit.texts.push_back(name_of(w) + " " + size_text(need->text) + " in " + size_text(need->room.size()));
    }
    if (auto* list = qobject_cast<const QListWidget*>(w)) {
      if (std::string fault = list_fault(list); !fault.empty()) fit.texts.push_back(name_of(w) + " " + fault);
    }
    if (is_container(w)) check_controls(window, w, client, name_of, fit);
  }
}

std::string verdict(const char* what, const std::vector<std::string>& faults) {
  std::string out = std::string(what) + (faults.empty() ? " yes" : " no (");
  for (size_t i = 0; i < faults.size(); ++i) out += (i ? ", " : "") + faults[i];
  return faults.empty() ? out : out + ")";
}

}  // namespace

Fit check_fit(const QWidget* window, std::string (*name_of)(const QWidget*)) {
  Fit fit;
  // Menus, tool tips, splash screens and frameless windows have no title bar.
  const Qt::WindowType type = window->windowType();
  const bool titled = type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
                      !(window->windowFlags() & Qt::FramelessWindowHint);
  const int needed = library::twips_to_pixels(library::caption_width(window));
  const int outer = window->frameGeometry().width();
  if (titled && outer < needed)
    fit.caption.push_back("needs " + std::to_string(needed) + " px, has " + std::to_string(outer));
  const int client_top = library::client_top(window);
  const QRect client(0, client_top, window->width(), window->height() - client_top);
  check_controls(window, window, client, name_of, fit);
  return fit;
}

std::string fit_line(const Fit& fit) {
  return "fits: " + verdict("caption", fit.caption) + ", " + verdict("texts", fit.texts) + ", " +
         verdict("inside", fit.inside) + "\n";
}

}  // namespace zelm_shots
