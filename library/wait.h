#pragma once
// The wait box: a small modal window that shows a prompt while one
// long-running instrument command runs (a pie turns until the reply is in),
// or a short notice with an OK button when there is no command.

#include <functional>
#include <string>

namespace library {

// Sends one command and returns its reply; the link registers its
// responsive exchange here (the command is bare text, the time-out in
// seconds as at 38400 baud).
using WaitBoxExchange = std::function<std::string(const std::string& command, double timeout_s)>;
void set_wait_box_exchange(WaitBoxExchange exchange);

// Shows the box modally. With a command, sends it once 100 ms after the box
// opened (time-out 60 s) and closes when the reply is in; without one, waits
// for OK. Returns the reply of the last command sent, so a call without a
// command returns the previous call's reply.
std::string show_wait_box(const std::string& caption, const std::string& prompt, const std::string& command);

// The module's texts, read by the window.
const std::string& wait_caption();
const std::string& wait_prompt();
const std::string& wait_command();
// Runs the command through the registered exchange and keeps the reply.
void run_wait_command();

class frm_wait;
// The box while it is shown (tests), else nullptr.
frm_wait* wait_box_window();

}  // namespace library
