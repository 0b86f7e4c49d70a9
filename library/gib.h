#pragma once
// The module of the general message box and of the number entry checks.
//
// Number entry checks: a text turned into a 32-bit float under a sign or
// range rule, with the reason for a refusal, and the wrappers for text boxes
// that report a refusal in the platform's "Input error" box.
//
// The general message box: every program asks and informs through it. One
// box exists at a time; a new one closes a box still shown.

#include <cstdint>
#include <functional>
#include <string>

class QLineEdit;

namespace library {

// Rule codes of the number checks; any other value applies no sign or range test.
enum number_rule : int32_t {
  rule_at_least_1 = 0,
  rule_above_0 = 1,
  rule_below_0 = 2,
  rule_at_least_0 = 3,
  rule_at_most_0 = 4,
  rule_any = 5,
};

// "" when the text passes (then `value` is written), else label & reason &
// CR LF. Whatever the rule, magnitudes above 1,000,000 are refused and
// magnitudes up to 0.000001 are taken as 0.
std::string check_number_text(const std::string& text, float& value, int32_t rule, const std::string& label);

// The value when the flag is non-zero, else 0.
inline int32_t value_if(int flag, int32_t value) { return flag != 0 ? value : 0; }

// The box's text checked with an empty label. A refused text in a box that
// is enabled and visible is shown in the platform's box titled "Input error"
// (exclamation icon, OK), and the box then gets the focus back; a hidden or
// disabled box refuses silently. True when the text passed.
bool validate_number_box(QLineEdit* box, float& value, int32_t rule);
// As validate_number_box, except that the half-typed entries "", "+", "-",
// ".", "+." and "-." pass at once and leave the value alone (for checking
// while the user types).
bool validate_number_entry(QLineEdit* box, float& value, int32_t rule);

// ---- The general message box ---------------------------------------------

// Style bits: the low 24 bits choose a colour scheme by exact value.
enum message_box_style : int32_t {
  mb_scheme_red = 16,        // white text on red
  mb_scheme_yellow = 48,     // black text on yellow
  mb_scheme_green = 64,      // black text on green
  mb_scheme_light_red = 96,  // yellow text on light red, red window
  mb_centred = 0x1000000,
  mb_bordered = 0x2000000,
  mb_non_modal = 0x4000000,  // exactly this value: also no buttons
};

// Shows the box and returns the 0-based index of the chosen button; 0 when a
// timed box (wait > 0) runs out; -1 at once from a non-modal box, which the
// caller closes with close_message_box. With nobody at the screen
// (platform::unattended) a box with one button writes its text to standard
// error and returns 0 at once. The button list and the font name
// are written back: an empty font name becomes "Courier New", a non-zero
// wait empties the list. Font sizes of 0 or less mean 6 and 36 points.
int show_message_box(const std::string& prompt, std::string& buttons, int32_t style, const std::string& title,
                     std::string& font_name, double wait, int32_t min_size, int32_t max_size);
// The same without write-back; the defaults are the usual call.
int show_message_box(const std::string& prompt, const std::string& buttons = "OK", int32_t style = 0,
                     const std::string& title = "", const std::string& font_name = "Courier New", double wait = 0,
                     int32_t min_size = 8, int32_t max_size = 36);
// Closes a box that is still shown; otherwise nothing.
void close_message_box();
// Whether the latest call's title was not empty.
bool message_box_has_title();

// One call of the box as a responder sees it: the prompt after its escapes
// and line breaks are normalised, the other arguments after write-back.
struct MessageBoxRequest {
  std::string prompt;
  std::string buttons;
  int32_t style = 0;
  std::string title;
  std::string font_name;
  double wait = 0;
  int32_t min_size = 0;
  int32_t max_size = 0;
};
// Answers every box with a function instead of a window (tests): its result
// is the box's result (a non-modal box still returns -1); nullptr restores
// the window.
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
void set_message_box_responder(MessageBoxResponder responder);

class frm_gib;
// The box's window, for tests that drive it as a widget.
frm_gib* message_box_window();

}  // namespace library
