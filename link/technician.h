#pragma once
// Technician mode: a technician code unlocks a level of five bits, each of
// which shows certain service controls. The accepted code's fingerprint is
// kept in the shared settings, so the level comes back at the next start.

#include <cstdint>
#include <string>
#include <vector>

namespace zlink {

// Level bit sets of the technician codes, by the code's position.
inline const std::vector<int16_t> kTechLevels = {31, 30, 20, 24, 16};

// The current level bit set (0 when no technician mode is on).
int16_t tech_level();

// Evaluates a code (or, with `use_stored`, the stored fingerprint) and sets
// the level from it.
void set_tech_mode(const std::string& code, bool use_stored);
// Re-evaluates the stored "Tech Mode" fingerprint.
void load_tech_mode();

bool tech_bit0();
bool tech_bit1();
bool tech_bit2();
bool tech_bit3();
bool tech_bit4();

// The window colour (0x00BBGGRR) of the lowest set level bit; false and
// `colour` untouched when no technician mode is on.
bool tech_mode_colour(int32_t& colour);
// The back colour of every control that only a technician level shows.
int32_t tech_key_colour();

// At start-up: when level bit 2 or 3 is set and a newer release exists,
// asks whether to go on; "No" ends the program.
void tech_new_version_check(const std::string& program_title, const std::string& product_folder);

}  // namespace zlink
