#pragma once
// Driver of the password dialog: opens frm_password in enter mode (one entry)
// or change mode (current, new and retyped entry) and hands back what the
// user confirmed. The entries live here only until the caller has them.

#include <string>

namespace zlink {

// True when the user confirmed with OK; the out texts then hold the entries.
bool run_password_dialog(bool change_mode, std::string& first, std::string& second, const std::string& caption);
bool ask_password(std::string& text, const std::string& caption);
bool ask_password_change(std::string& current, std::string& fresh, const std::string& caption);

// Read by the window when it loads.
bool password_dialog_mode();
std::string password_dialog_caption();
// Stored by the window when it closes with OK.
void set_password_dialog_result(bool ok, const std::string& first, const std::string& second);
void reset_password_dialog_result();

}  // namespace zlink
