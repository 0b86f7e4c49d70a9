#pragma once
// The unit roster: one ID letter per unit on the bus, in display and poll
// order, kept under "Ostrel" \ "Deck-bus" \ "ID String"; and the one
// exchange with a single unit that the multi-unit front end uses.
//
// Each roster letter begins a command on the line, so the roster holds the
// letters A-Z and a-z only: anything else in a stored text (a line feed
// would start a command of its own) is dropped when it is read.

#include <string>
#include <string_view>

namespace busdeck {

inline constexpr const char* kSettingsApp = "Ostrel";
inline constexpr const char* kDeckSection = "Deck-bus";
inline constexpr const char* kRosterKey = "ID String";

const std::string& unit_roster();
// Keeps the letters of `roster` only.
void set_unit_roster(std::string_view roster);
std::string roster_letters(std::string_view text);

// The stored roster: absent gives the link's unit ID, a stored empty text
// stays empty. Not yet made the roster.
std::string stored_unit_roster();
void store_unit_roster();

// One exchange with the unit `id`: 0.25 s, three attempts, then the link's
// failure box.
std::string ask_unit(const std::string& command, const std::string& id);

}  // namespace busdeck
