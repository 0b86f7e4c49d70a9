#pragma once
// The platform's own small boxes: the message box with its standard button
// sets and icons, the one-line text input box, the beep and the clipboard.
// Tests install a responder that answers each box instead of a person.

#include <functional>
#include <string>

namespace platform {

// Style bits of a message box: one button set + one icon + one default button.
enum BoxStyle : int {
  kOkOnly = 0,
  kOkCancel = 1,
  kAbortRetryIgnore = 2,
  kYesNoCancel = 3,
  kYesNo = 4,
  kRetryCancel = 5,
  kIconCritical = 16,
  kIconQuestion = 32,
  kIconExclamation = 48,
  kIconInformation = 64,
  kDefaultButton2 = 256,
  kDefaultButton3 = 512,
};

// The button a message box returns.
enum BoxResult : int { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

struct BoxRequest {
  enum Kind { kMessage, kInput } kind = kMessage;
  std::string text;            // prompt
  std::string title;           // caption
  int style = 0;               // message boxes: BoxStyle bits
  std::string default_answer;  // input boxes
};

struct BoxAnswer {
  int result = kOk;  // message boxes
  std::string text;  // input boxes; empty means Cancel
};

int message_box(const std::string& text, int style, const std::string& title);
// The typed text, or empty after Cancel.
std::string input_box(const std::string& prompt, const std::string& title, const std::string& default_answer = "");
void beep();
void set_clipboard_text(const std::string& text);
std::string clipboard_text();

// Replaces every box with a function (tests); nullptr restores the real boxes.
using BoxResponder = std::function<BoxAnswer(const BoxRequest&)>;
void set_box_responder(BoxResponder responder);
// Counts beeps instead of sounding them while set; nullptr restores the sound.
void set_beep_hook(std::function<void()> hook);

// The button set bits of a style, and the buttons that set offers in order.
int box_buttons(int style);

// Nobody at the screen: no box waits. A message box writes its text to
// standard error and gives up at once (OK, Cancel, Abort or No: the answer
// that ends or skips the step), an input box and a file dialog answer
// Cancel, and printing shows no print dialog. By default that holds while
// the program runs without a display (Qt's "offscreen" or "minimal"
// platform) and no responder (tests) answers for the user; a program or a
// test can set it either way. A responder and a dialog hook always answer
// first.
enum class Attendance { by_platform, attended, unattended };
void set_attendance(Attendance attendance);
bool unattended();
// The answer an unattended box gives for its style.
int give_up_result(int style);
// A failure text on standard error: each CR LF, lone CR or LF one line end.
void print_error(const std::string& text);
// A failure the user is told of: its text on standard error, and an OK box
// with the icon for somebody at the screen.
void report_failure(const std::string& text, int icon = kIconExclamation, const std::string& title = "");

}  // namespace platform
