#pragma once
// The edit lock: a password (kept only as its fingerprint) and a lock state
// in the settings store. It guards the configuration against changes made by
// mistake; it is not encryption. The same dialog asks for technician codes.

#include <string>

namespace zlink {

// "Users Password Encrypted", or the fingerprint of the default password.
std::string stored_password_fingerprint();
// Asks for the password; true when its fingerprint is the stored one.
bool check_password();
// After a successful check, locks the Edit menus when they are unlocked and
// unlocks them when they are locked.
void toggle_edit_lock();
// Asks for the current and a new password and stores the new one, keeping
// the lock state as it was.
void change_password();
void save_lock_state(bool unlocked, const std::string& password_fingerprint);
// With `ask`, asks for a technician code and sets the level from it;
// without, re-evaluates the stored code.
void enter_tech_code(bool ask);
bool edit_menus_unlocked();

// True for the settings that hold the password and the lock state
// (application "Ostrel"), which a configuration file may not change while
// the Edit menus are locked.
bool is_edit_lock_setting(const std::string& section, const std::string& key);

}  // namespace zlink
