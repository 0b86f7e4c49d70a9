/*
 * Keeps the roster in one string shared by the whole program. Reading the stored text and making
 * it the roster are separate steps, and set_unit_roster does the filtering.
 */
#include "busdeck/unit_roster.h"

#include "library/settings.h"
#include "link/modelzelm.h"
#include "link/szelm.h"

namespace busdeck {

namespace {

constexpr float kUnitTimeOut = 0.25f;
constexpr int16_t kUnitAttempts = 3;

std::string roster;

bool is_id_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

const std::string& unit_roster() { return roster; }

void set_unit_roster(std::string_view text) { roster = roster_letters(text); }

// Order and repeats are kept: "A1b A" becomes "AbA".
std::string roster_letters(std::string_view text) {
  std::string out;
  for (char c : text)
    if (is_id_letter(c)) out += c;
  return out;
}

// The sentinel as default tells a missing entry from one stored empty. The result is unfiltered
// until it passes through set_unit_roster.
std::string stored_unit_roster() {
  const std::string& absent = library::not_present_sentinel();
  std::string stored = library::get_setting(kSettingsApp, kDeckSection, kRosterKey, absent);
  return stored == absent ? zlink::unit_id() : stored;
}

void store_unit_roster() { library::save_setting(kSettingsApp, kDeckSection, kRosterKey, roster); }

std::string ask_unit(const std::string& command, const std::string& id) {
  return zlink::transact(command, kUnitTimeOut, kUnitAttempts, id);
}

}  // namespace busdeck
