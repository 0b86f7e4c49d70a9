#include "library/gib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>
#include <cmath>
#include <optional>

#include "library/frm_gib.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "platform/boxes.h"

namespace library {

namespace {

struct RuleTest {
  int32_t rule;
  bool (*passes)(float);
  const char* reason;
};

const RuleTest kRules[] = {
    {rule_at_least_1, [](float x) { return x >= 1; }, "Number must be >= 1"},
    {rule_above_0, [](float x) { return x > 0; }, "Number must be > 0"},
    {rule_below_0, [](float x) { return x < 0; }, "Number must be < 0"},
    {rule_at_least_0, [](float x) { return x >= 0; }, "Number must be >= 0"},
    {rule_at_most_0, [](float x) { return x <= 0; }, "Number must be <= 0"},
};

constexpr const char* kRangeReason = "Number must be between -1000000 and 1000000";

// The reason for refusing the text, or "" with `x` set to the value to store.
std::string reason_for(const std::string& text, int32_t rule, float& x) {
  std::optional<double> d = parse_number(text);
  if (!d) return "String must be numeric\r\n";
  // A number beyond a float lies far outside the range: refuse it as such.
  if (std::fabs(*d) > 3.4e38) return kRangeReason;
  x = static_cast<float>(*d);
  for (const RuleTest& r : kRules)
    if (r.rule == rule && !r.passes(x)) return r.reason;
  const float m = std::fabs(x);
  if (m <= static_cast<float>(1.0 / 1000000.0)) {
    x = 0;
  } else if (m > static_cast<float>(std::pow(10.0, 6))) {
    return kRangeReason;
  }
  return {};
}

}  // namespace

std::string check_number_text(const std::string& text, float& value, int32_t rule, const std::string& label) {
  float x = 0;
  std::string reason = reason_for(text, rule, x);
  if (!reason.empty()) return label + reason + "\r\n";
  value = x;
  return {};
}

// ---- Number entry wrappers --------------------------------------------------

namespace {

bool is_partial_number(const std::string& text) {
  static const char* const kPartial[] = {"", "+", "-", ".", "+.", "-."};
  for (const char* p : kPartial)
    if (text == p) return true;
  return false;
}

// The box's own Visible and Enabled settings, whatever its window shows.
bool shown_and_enabled(const QLineEdit* box) {
  bool visible = box->parentWidget() ? box->isVisibleTo(box->parentWidget()) : box->isVisible();
  return visible && !box->testAttribute(Qt::WA_ForceDisabled);
}

bool validate(QLineEdit* box, float& value, int32_t rule, bool partial_passes) {
  std::string text = box->text().toLatin1().toStdString();
  if (partial_passes && is_partial_number(text)) return true;
  std::string message = check_number_text(text, value, rule, "");
  if (!message.empty() && shown_and_enabled(box)) {
    platform::message_box(message, platform::kOkOnly | platform::kIconExclamation, "Input error");
    box->setFocus(Qt::OtherFocusReason);
  }
  return message.empty();
}

}  // namespace

bool validate_number_box(QLineEdit* box, float& value, int32_t rule) { return validate(box, value, rule, false); }

bool validate_number_entry(QLineEdit* box, float& value, int32_t rule) { return validate(box, value, rule, true); }

// ---- The general message box -----------------------------------------------------

namespace {

bool box_shown = false;
bool has_title = false;
// Where a modal call waiting on the shown box takes its result from when
// the box closes; a nested box closing it must not hand it its own result.
int* waiting_result = nullptr;

MessageBoxResponder& responder() {
  static MessageBoxResponder r;
  return r;
}

frm_gib& window() {
  static QPointer<frm_gib> instance;
  if (!instance) instance = new frm_gib;  // lives as long as the program
  return *instance;
}

// A box without buttons stays up while its caller works without handing
// the event loop back (collecting data, for instance): it is painted before
// the call returns, once the window system shows it (the window manager
// maps a window a little later than it is shown; half a second at most).
void paint_once_shown(QWidget* w) {
  QElapsedTimer clock;
  clock.start();
  while (w->isVisible() && w->windowHandle() && !w->windowHandle()->isExposed() && clock.elapsed() < 500)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::processEvents();
  if (w->isVisible()) w->repaint();
}

}  // namespace

void set_message_box_responder(MessageBoxResponder r) { responder() = std::move(r); }

bool message_box_has_title() { return has_title; }

void close_message_box() {
  if (!box_shown) return;
  box_shown = false;
  if (waiting_result) {
    *waiting_result = window().gmb_ret();
    waiting_result = nullptr;
  }
  window().unload();
}

int show_message_box(const std::string& prompt, std::string& buttons, int32_t style, const std::string& title,
                     std::string& font_name, double wait, int32_t min_size, int32_t max_size) {
  if (box_shown) close_message_box();
  if (std::isnan(wait)) wait = 0;  // no wait at all rather than a box without buttons that never ends
  if (font_name.empty()) font_name = "Courier New";
  if (wait != 0) buttons.clear();
  has_title = !title.empty();
  const bool non_modal = style & mb_non_modal;
  if (auto& r = responder()) {
    int answer = r({normalise_prompt(prompt), buttons, style, title, font_name, wait, min_size, max_size});
    return non_modal ? -1 : answer;
  }
  // Nobody at the screen to press the one button of a box that waits for
  // it: the text goes to standard error and the box counts as answered.
  if (!non_modal && wait == 0 && buttons.find('|') == std::string::npos && platform::unattended()) {
    platform::print_error(normalise_prompt(prompt));
    return 0;
  }
  frm_gib& w = window();
  w.gmb_init(prompt, buttons, style, title, font_name, wait, min_size, max_size);
  box_shown = true;
  if (non_modal) {
    w.show_modeless();
    paint_once_shown(&w);
    return -1;
  }
  int result = -1;
  waiting_result = &result;
  w.show_modal();
  if (waiting_result == &result) {  // unloaded without close_message_box
    waiting_result = nullptr;
    box_shown = false;
    result = w.gmb_ret();
  }
  return result;
}

int show_message_box(const std::string& prompt, const std::string& buttons, int32_t style, const std::string& title,
                     const std::string& font_name, double wait, int32_t min_size, int32_t max_size) {
  std::string b = buttons, f = font_name;
  return show_message_box(prompt, b, style, title, f, wait, min_size, max_size);
}

frm_gib* message_box_window() { return &window(); }

}  // namespace library
