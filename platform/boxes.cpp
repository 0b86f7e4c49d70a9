/*
 * Puts message and input boxes on the screen through Qt, or answers them without showing anything.
 * Both kinds of box try the same order: an installed responder, then the unattended answer, and
 * last a real dialog that blocks until it is closed. The responder, the beep hook and the
 * attendance mode are process-wide state, so a change affects every later call. Text crosses into
 * and out of Qt as Latin-1, one byte per character.
 */
#include "platform/boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QMessageBox>
#include <iostream>
#include <utility>

namespace platform {

namespace {
// The static is built on first use and returned by reference, so the setter below can assign to
// it. An empty function tests false, which selects the real boxes.
BoxResponder& responder() {
  static BoxResponder r;
  return r;
}
std::function<void()>& beep_hook() {
  static std::function<void()> h;
  return h;
}
Attendance g_attendance = Attendance::by_platform;

QMessageBox::StandardButtons buttons_of(int set) {
  switch (set) {
    case kOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case kAbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case kYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case kYesNo: return QMessageBox::Yes | QMessageBox::No;
    case kRetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

int result_of(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::Cancel: return kCancel;
    case QMessageBox::Abort: return kAbort;
    case QMessageBox::Retry: return kRetry;
    case QMessageBox::Ignore: return kIgnore;
    case QMessageBox::Yes: return kYes;
    case QMessageBox::No: return kNo;
    default: return kOk;
  }
}

QMessageBox::Icon icon_of(int style) {
  // The icon is a number in bits 4 to 6, not a set of flags: exclamation (48) is critical (16)
  // plus question (32), so the masked value is compared whole. Style 308 (4 + 48 + 256) gives 48
  // here and button set 4.
  switch (style & 0x70) {
    case kIconCritical: return QMessageBox::Critical;
    case kIconQuestion: return QMessageBox::Question;
    case kIconExclamation: return QMessageBox::Warning;
    case kIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}
}  // namespace

int box_buttons(int style) { return style & 0x0F; }

void set_attendance(Attendance attendance) { g_attendance = attendance; }

bool unattended() {
  // An explicit setting decides alone; the responder and the platform name count only under
  // by_platform.
  if (g_attendance != Attendance::by_platform) return g_attendance == Attendance::unattended;
  if (responder()) return false;  // the responder answers for the user
  const QString name = QGuiApplication::platformName();
  return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

// Each answer is a button its set really offers, so callers need no extra case. An unknown set
// gives OK, matching the single button buttons_of shows for it.
int give_up_result(int style) {
  switch (box_buttons(style)) {
    case kOkCancel:
    case kYesNoCancel:
    case kRetryCancel: return kCancel;
    case kAbortRetryIgnore: return kAbort;
    case kYesNo: return kNo;
    default: return kOk;
  }
}

void print_error(const std::string& text) {
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops the CR of a CR LF pair and lets its LF through on the next pass, so "a\r\nb\rc" prints
    // as three lines. A CR at the very end has no successor and becomes a line end itself.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i] == '\r' ? '\n' : text[i];
  }
  std::cerr << lines << std::endl;
}

void report_failure(const std::string& text, int icon, const std::string& title) {
  print_error(text);
  // The check also keeps an unattended message_box from printing the same text a second time.
  if (!unattended()) message_box(text, kOkOnly | icon, title);
}

int message_box(const std::string& text, int style, const std::string& title) {
  if (auto& r = responder()) return r(BoxRequest{BoxRequest::kMessage, text, title, style, {}}).result;
  if (unattended()) {
    print_error(title.empty() ? text : title + ": " + text);
    return give_up_result(style);
  }
  QMessageBox box(icon_of(style), QString::fromLatin1(title), QString::fromLatin1(text),
                  buttons_of(box_buttons(style)));
  // The text can carry what the instrument sent; it is never read as markup.
  box.setTextFormat(Qt::PlainText);
  // A zero-based position within the button set; the third-button bit wins if both bits are
  // present.
  int def = (style & kDefaultButton3) ? 2 : (style & kDefaultButton2) ? 1 : 0;
  // Qt orders buttons by platform role; the default follows the set's own order.
  static const QMessageBox::StandardButton order[6][3] = {
      {QMessageBox::Ok}, {QMessageBox::Ok, QMessageBox::Cancel},
      {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
      {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, {QMessageBox::Yes, QMessageBox::No},
      {QMessageBox::Retry, QMessageBox::Cancel}};
  // Sets 6 to 15 fall back to the OK row, which keeps the index inside the table.
  int set = box_buttons(style) <= 5 ? box_buttons(style) : 0;
  // Short rows are padded with zero, which is NoButton. Yes/No with the third button as default
  // finds such a gap, and Qt then picks the default.
  if (order[set][def] != QMessageBox::NoButton) box.setDefaultButton(order[set][def]);
  box.exec();
  return result_of(box.standardButton(box.clickedButton()));
}

std::string input_box(const std::string& prompt, const std::string& title, const std::string& default_answer) {
  if (auto& r = responder()) return r(BoxRequest{BoxRequest::kInput, prompt, title, 0, default_answer}).text;
  if (unattended()) return {};
  bool ok = false;
  QString s = QInputDialog::getText(nullptr, QString::fromLatin1(title), QString::fromLatin1(prompt),
                                    QLineEdit::Normal, QString::fromLatin1(default_answer), &ok);
  // Accepting an empty line and pressing Cancel both return an empty string, so a caller cannot
  // tell them apart.
  return ok ? s.toLatin1().toStdString() : std::string();
}

void beep() {
  if (auto& h = beep_hook()) return h();
  QApplication::beep();
}

void set_clipboard_text(const std::string& text) {
  if (auto* cb = QGuiApplication::clipboard()) cb->setText(QString::fromLatin1(text));
}

std::string clipboard_text() {
  if (auto* cb = QGuiApplication::clipboard()) return cb->text().toLatin1().toStdString();
  return {};
}

void set_box_responder(BoxResponder r) { responder() = std::move(r); }
void set_beep_hook(std::function<void()> hook) { beep_hook() = std::move(hook); }

}  // namespace platform
