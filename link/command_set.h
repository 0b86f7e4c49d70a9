#pragma once
// The instrument's command vocabulary: every key a program sends, with the
// form of its value, whether it takes a channel digit and row letters,
// whether it can be set, and the time-out its senders use. Command texts are
// built here so that digit and row placement is written once.

#include <string>
#include <string_view>
#include <vector>

namespace zlink {

// Where a key's channel digit stands.
enum class KeyTarget {
  system,        // no channel digit ("SS", "SP" & row)
  channel,       // digit "1" to "3" at position 3 ("FS1", "CC2A")
  all_channels,  // the data queries, sent with "0" for all three ("EC0")
};

// The form of a set command's value (or of the key's argument).
enum class ValueForm {
  none,      // query only (or an action)
  hex,       // fixed-width upper-case hex, `hex_digits` wide
  decimal,   // decimal text with "."
  text,      // free text (units, up to 5 characters)
  hex_text,  // hex text of a record, width set by the record
  letter,    // one letter ("KY" & key letter, "AS" & letter)
  address,   // 4 hex digits of a memory address ("mm")
  mode,      // a stream mode or data request ("XP0", "ZZYC0")
};

struct CommandKey {
  const char* key;  // two characters
  KeyTarget target;
  char first_row;  // '\0' when the key has no rows
  char last_row;
  ValueForm form;
  int hex_digits;  // width of a hex value, 0 otherwise
  bool settable;   // a set command exists and is answered "OK"
  float time_out;  // the usual time-out in seconds at 38400 baud
  const char* reply;
};

// Every key, system and data keys first, then the channel keys.
const std::vector<CommandKey>& command_table();
// The entry of a two-character key, nullptr when unknown.
const CommandKey* find_command(std::string_view key);

// The letter of row i (from 0): the character of code 65 + i.
char row_letter(int row);
// key & channel digit ("FS", 2 -> "FS2").
std::string channel_command(std::string_view key, int channel);
// key & channel digit & row letter ("IA", 1, 10 -> "IA1K").
std::string row_command(std::string_view key, int channel, int row);
// key & row letter, for system keys with rows ("SP", 31 -> "SP`").
std::string system_row_command(std::string_view key, int row);
// The units set command: "UN" & digit & text, one blank for an empty text.
std::string units_command(int channel, std::string_view units);

// Time-out in seconds at 38400 baud of each parameter line of a
// configuration download or upload.
inline constexpr float kTransferTimeOut = 1.0f;
// Time-out of a dialog's or the main window's query or set command.
inline constexpr float kDefaultTimeOut = 0.2f;

// Firmware version gates. A gate compares `instrument_version` as a number:
// "10.1" is above 4.0 (a comparison of the texts would put it below).
namespace gate {
inline constexpr double io_poll = 1.1;           // "IO" polled above it
inline constexpr double min_supported = 1.2;     // connect warns below it
inline constexpr double frequency_layout = 3.1;  // frequency calibration layout
inline constexpr double frequency_fixup = 3.9;   // upload fix-up, CALC editor, recorder
inline constexpr double eight_patterns = 4.0;    // 8 patterns above it, else 3
inline constexpr double state_machine = 4.0;     // "S&tate Machine Active" shown above it
inline constexpr double cal_flags_layout = 5.9;  // amplifier calibration flags layout
inline constexpr double line_feed_end = 6.1;     // "Serial Line End==LF" shown above it
inline constexpr double rpn_letter = 6.3;        // CALC editor's further RPN letter
inline constexpr double test_mode_query = 7.3;   // "T?" polled above it; noise "XP"
// The lister's system rows: from 4.9 the state machine, from 6.1 the line end.
inline constexpr double state_machine_row = 4.9;
inline constexpr double line_end_row = 6.1;
}  // namespace gate

// The version text as a number; 0 when it is empty or not a number, so that
// a failed identification sits below every gate.
double version_value(std::string_view version);
bool version_above(std::string_view version, double gate);
bool version_below(std::string_view version, double gate);

}  // namespace zlink
