/*
 * Keeps one level bit set and answers from it which bits are on and what colour the window takes.
 * Every change goes through set_tech_mode, which replaces the whole level. The version check
 * reloads the level itself, so it also discards a level set earlier from a typed code.
 */
#include "link/technician.h"

#include "library/fingerprint.h"
#include "library/gib.h"
#include "library/registration.h"
#include "library/settings.h"
#include "platform/end_program.h"

namespace zlink {

namespace {

int16_t level = 0;

// Each component must be 0 to 255, since a larger one would spill into the next colour.
constexpr int32_t rgb(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }

// The window colour of each level bit, lowest first.
constexpr int32_t kModeColours[] = {rgb(0, 224, 96), rgb(200, 162, 200), rgb(0, 208, 208), rgb(160, 160, 160),
                                    rgb(128, 160, 128)};

bool bit(int n) { return (level >> n) & 1; }

}  // namespace

int16_t tech_level() { return level; }

void set_tech_mode(const std::string& code, bool use_stored) {
  level = library::tech_mode_level(code, use_stored, ' ', library::tech_code_fingerprints(), kTechLevels);
}

void load_tech_mode() { set_tech_mode(library::get_setting("QEL-Shared", "Settings", "Tech Mode", "NONE"), true); }

bool tech_bit0() { return bit(0); }
bool tech_bit1() { return bit(1); }
bool tech_bit2() { return bit(2); }
bool tech_bit3() { return bit(3); }
bool tech_bit4() { return bit(4); }

bool tech_mode_colour(int32_t& colour) {
  // The lowest bit wins: level 24 has bits 3 and 4 set and takes the fourth colour.
  for (int n = 0; n < 5; ++n) {
    if (bit(n)) {
      colour = kModeColours[n];
      return true;
    }
  }
  return false;
}

int32_t tech_key_colour() { return rgb(224, 224, 32); }

void tech_new_version_check(const std::string& program_title, const std::string& product_folder) {
  load_tech_mode();
  // Of the levels in kTechLevels, only 16 has neither bit and stops here.
  if (!tech_bit2() && !tech_bit3()) return;
  std::string text = library::check_new_version(program_title, product_folder);
  if (text.empty()) return;
  if (library::show_message_box(text, "Yes|No", 0, "", "Courier New", 0, 8, 36) == 1) platform::end_program(0);
}

}  // namespace zlink
