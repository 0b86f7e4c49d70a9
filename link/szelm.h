#pragma once
// The link settings: port number, baud rate text, parity and data bits, and
// the unit ID that begins every command, kept in memory and in the settings
// store (application "Ostrel", section "Communications", shared by every
// program of the suite), and the link-open flag, which is not stored.
//
// Each setter checks its value; an accepted value is kept and stored at once
// (true), a refused one changes nothing (false).

#include <cstdint>
#include <string>

namespace zlink {

inline constexpr const char* kSettingsApp = "Ostrel";
inline constexpr const char* kCommSection = "Communications";

bool set_port_number(int16_t n);  // 1 to 255
int16_t port_number();
// Decimal digits, optionally after one "+", value 300 to 256000; the text is
// held as given, sign included.
bool set_baud(const std::string& text);
std::string baud_text();
// The baud text as a number (the sign allowed).
int32_t baud_value();
bool set_parity_bits(const std::string& text);  // "n,8", "o,8", "e,8", "o,7", "e,7"
std::string parity_bits();
bool set_unit_id(const std::string& text);  // one letter A-Z or a-z
std::string unit_id();
void set_link_open(bool open);
bool link_open();

// Reads the four stored values; a refused stored value is replaced by its
// default, which is then stored.
void load_comm_settings();

}  // namespace zlink
