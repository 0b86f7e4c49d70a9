/*
 * Holds the link settings in file-wide variables and writes accepted changes through to the
 * settings store. Setters check first, so a refused value reaches neither place, and getters
 * answer from memory. Loading passes the stored values through the same setters; until then the
 * getters give the initial values below. The open flag is only remembered: nothing here opens or
 * closes a port.
 */
#include "link/szelm.h"

#include "library/number_text.h"
#include "library/settings.h"
#include "library/text_values.h"

namespace zlink {

namespace {

int16_t g_port = 1;
std::string g_baud = "38400";
std::string g_parity = "n,8";
std::string g_unit = "A";
bool g_open = false;

constexpr int32_t kMinBaud = 300;
constexpr int32_t kMaxBaud = 256000;
// Entries of three characters run together without separators, which is why set_parity_bits
// insists on a length of 3.
const char* const kParityList = "n,8o,8e,8o,7e,7";

void store(const char* key, const std::string& value) { library::save_setting(kSettingsApp, kCommSection, key, value); }

}  // namespace

bool set_port_number(int16_t n) {
  if (n < 1 || n > 255) return false;
  g_port = n;
  library::save_int_setting(kSettingsApp, kCommSection, "Port Number", n);
  return true;
}

int16_t port_number() { return g_port; }

bool set_baud(const std::string& text) {
  if (text.empty() || !library::is_numeric(text)) return false;
  int32_t value = 0;
  int after = library::parse_leading_int(text, value, true);
  // The parser returns the 1-based position after the number, so "38400" must give 6; text left
  // over after the digits is refused.
  if (after != static_cast<int>(text.size()) + 1 || value < kMinBaud || value > kMaxBaud) return false;
  g_baud = text;
  store("Baud", text);
  return true;
}

std::string baud_text() { return g_baud; }

int32_t baud_value() {
  int32_t value = 0;
  // The result needs no check, because g_baud holds either its initial text or one that set_baud
  // accepted.
  library::parse_leading_int(g_baud, value, true);
  return value;
}

bool set_parity_bits(const std::string& text) {
  if (text.size() != 3 || !library::in_fixed_list(text, kParityList)) return false;
  g_parity = text;
  store("Parity-Bits", text);
  return true;
}

std::string parity_bits() { return g_parity; }

bool set_unit_id(const std::string& text) {
  if (text.size() != 1) return false;
  char c = text[0];
  if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  g_unit = text;
  store("ID", text);
  return true;
}

std::string unit_id() { return g_unit; }

void set_link_open(bool open) { g_open = open; }
bool link_open() { return g_open; }

void load_comm_settings() {
  int16_t port = library::get_int_setting(kSettingsApp, kCommSection, "Port Number", 1, int16_t{1}, int16_t{0});
  // The setter stores what it accepts, so loading writes good values back too.
  if (!set_port_number(port)) set_port_number(1);
  if (!set_baud(library::get_setting(kSettingsApp, kCommSection, "Baud", "38400"))) set_baud("38400");
  if (!set_parity_bits(library::get_setting(kSettingsApp, kCommSection, "Parity-Bits", "n,8"))) set_parity_bits("n,8");
  if (!set_unit_id(library::get_setting(kSettingsApp, kCommSection, "ID", "A"))) set_unit_id("A");
}

}  // namespace zlink
