/*
 * Keeps the edit lock in the settings store as two fingerprints: one of the password, and one of
 * that fingerprint joined to a word for the lock state. edit_menus_unlocked recomputes the second
 * from the first, so a new password needs the state written again through save_lock_state. The
 * state's key carries the program version while the password's does not, so versions share the
 * password but not the lock state.
 */
#include "link/passwordzelm.h"

#include <algorithm>
#include <cctype>

#include "library/fingerprint.h"
#include "library/gib.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "link/password.h"
#include "link/technician.h"

namespace zlink {

namespace {

const char* const kApp = "Ostrel";
const char* const kSection = "Other";
const char* const kPasswordKey = "Users Password Encrypted";
const char* const kSavedWithPrefix = "Users Password v";
const char* const kLockStatePrefix = "Unlocked Password v";

// The fingerprint of the delivered default password; the password itself is
// not kept by the program.
const char* const kDefaultPasswordFingerprint = "156A6DFD540C4DF934792E4B71499A14";

// The two words whose fingerprint, joined to the password fingerprint, tells
// the unlocked state from the locked one.
const char* const kUnlockedWord = "Opn";
const char* const kLockedWord = "Shut";

std::string lock_state_key() { return kLockStatePrefix + library::version_text(); }

void tell(const std::string& text) { library::show_message_box(text, "OK", 0, "", "Courier New", 0, 8, 36); }

std::string lower(std::string s) {
  // The parameter is unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool starts_with_folded(const std::string& text, const std::string& prefix) {
  // Starting rfind at position 0 allows a match only at the beginning of the text.
  return lower(text).rfind(lower(prefix), 0) == 0;
}

}  // namespace

std::string stored_password_fingerprint() {
  return library::get_setting(kApp, kSection, kPasswordKey, kDefaultPasswordFingerprint);
}

bool check_password() {
  std::string entry;
  if (!ask_password(entry, "Enter Password")) return false;
  if (library::text_fingerprint(entry) == stored_password_fingerprint()) return true;
  tell("Invalid Password entered");
  return false;
}

void toggle_edit_lock() {
  if (check_password()) save_lock_state(!edit_menus_unlocked(), stored_password_fingerprint());
}

void change_password() {
  std::string current, fresh;
  if (!ask_password_change(current, fresh, "Change Password")) return;
  if (library::text_fingerprint(current) != stored_password_fingerprint()) {
    tell("Incorrect password entered");
    return;
  }
  // Must be read before the new fingerprint is stored: afterwards a saved unlocked state no longer
  // matches the password, and the menus would come out locked.
  bool unlocked = edit_menus_unlocked();
  std::string fp = library::text_fingerprint(fresh);
  library::save_setting(kApp, kSection, kPasswordKey, fp);
  save_lock_state(unlocked, fp);
}

void save_lock_state(bool unlocked, const std::string& fp) {
  library::save_setting(kApp, kSection, kSavedWithPrefix + library::version_text(), fp);
  library::save_setting(kApp, kSection, lock_state_key(),
                        library::text_fingerprint(fp + (unlocked ? kUnlockedWord : kLockedWord)));
}

void enter_tech_code(bool ask) {
  if (!ask) {
    set_tech_mode("", true);
    return;
  }
  std::string code;
  if (ask_password(code, "Enter Password")) set_tech_mode(code, false);
}

bool edit_menus_unlocked() {
  std::string state = library::get_setting(kApp, kSection, lock_state_key(), "");
  // With no state saved under this version the menus count as unlocked. Any other text that does
  // not match, such as a state made with a different password, counts as locked.
  return state.empty() || state == library::text_fingerprint(stored_password_fingerprint() + kUnlockedWord);
}

bool is_edit_lock_setting(const std::string& section, const std::string& key) {
  if (lower(section) != lower(kSection)) return false;
  // The last two keys are matched by prefix so that the entries of other program versions are
  // covered too.
  return lower(key) == lower(kPasswordKey) || starts_with_folded(key, kSavedWithPrefix) ||
         starts_with_folded(key, kLockStatePrefix);
}

}  // namespace zlink
