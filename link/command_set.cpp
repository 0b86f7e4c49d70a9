/*
 * Holds the instrument's vocabulary as one constant table and builds command texts from keys. A
 * text grows from left to right as key, channel digit, row letter or value, so row_command and
 * units_command start from channel_command. The builders do not consult the table; a caller that
 * needs a key's row range or value form looks it up with find_command. The version tests at the
 * end turn firmware text into a number and compare it with a gate.
 */
#include "link/command_set.h"

#include <cmath>

#include "library/number_text.h"

namespace zlink {

namespace {

using T = KeyTarget;
using F = ValueForm;

// Row ranges include both letters: 'A' to '`' for "SP" is codes 65 to 96, thus 32 rows, while 0, 0
// marks a key without rows. The table never changes, so the pointers find_command hands out stay
// valid while the program runs.
const std::vector<CommandKey> kTable = {
    // System and data keys.
    {"VR", T::system, 0, 0, F::none, 0, false, 0.2f, "instrument identity"},
    {"EC", T::all_channels, 0, 0, F::none, 0, false, 0.2f, "current_data_reply"},
    {"DC", T::all_channels, 0, 0, F::none, 0, false, 0.25f, "current data"},
    {"ST", T::all_channels, 0, 0, F::none, 0, false, 0.2f, "channel_status_byte x 3"},
    {"DX", T::all_channels, 0, 0, F::none, 0, false, 0.2f, "maximum data"},
    {"DN", T::all_channels, 0, 0, F::none, 0, false, 0.2f, "minimum data"},
    {"DH", T::all_channels, 0, 0, F::none, 0, false, 0.2f, "held data"},
    {"DT", T::all_channels, 0, 0, F::none, 0, false, 0.2f, "tare data"},
    {"T?", T::system, 0, 0, F::none, 0, false, 0.2f, "test-mode state"},
    {"T1", T::system, 0, 0, F::none, 0, false, 0.2f, "OK: enter test mode"},
    {"T0", T::system, 0, 0, F::none, 0, false, 0.2f, "OK: leave test mode"},
    {"IO", T::system, 0, 0, F::hex, 4, true, 0.2f, "io_word"},
    {"KY", T::system, 0, 0, F::letter, 0, false, 0.2f, "OK: front-panel key"},
    {"AS", T::system, 0, 0, F::letter, 0, false, 0.2f, "OK: CAL signal"},
    {"L1", T::system, 0, 0, F::none, 0, false, 0.3f, "display line 1"},
    {"L2", T::system, 0, 0, F::none, 0, false, 0.3f, "display line 2"},
    {"RS", T::system, 0, 0, F::none, 0, false, 60.0f, "OK: analog outputs adjusted"},
    {"RSA", T::system, 0, 0, F::none, 0, false, 60.0f, "OK"},
    {"SS", T::system, 0, 0, F::hex, 4, true, 0.2f, "system_options_word"},
    {"CT", T::system, 0, 0, F::hex, 2, true, 0.2f, "display contrast 1 to 100"},
    {"A1", T::system, 0, 0, F::hex, 2, true, 0.2f, "analog_output_record"},
    {"A2", T::system, 0, 0, F::hex, 2, true, 0.2f, "analog_output_record"},
    {"@1", T::system, 0, 0, F::hex_text, 0, true, 1.0f, "system record"},
    {"@2", T::system, 0, 0, F::hex_text, 0, true, 1.0f, "system record"},
    {"SP", T::system, 'A', '`', F::hex, 4, true, 0.2f, "pattern_word"},
    {"mm", T::system, 0, 0, F::address, 0, false, 0.2f, "16 bytes as 32 hex digits"},
    {"XP", T::system, 0, 0, F::mode, 0, false, 0.01f, "raw data lines"},
    {"XC", T::system, 0, 0, F::mode, 0, false, 0.01f, "data lines"},
    {"ZZ", T::system, 0, 0, F::mode, 0, false, 0.2f, "OK, then the data stream"},
    // Channel keys ("@A" and "@B" without a digit are the output records).
    {"TY", T::channel, 0, 0, F::none, 0, false, 0.2f, "module_type"},
    {"FS", T::channel, 0, 0, F::decimal, 0, true, 0.2f, "full scale"},
    {"HL", T::channel, 0, 0, F::decimal, 0, true, 0.2f, "high limit"},
    {"LL", T::channel, 0, 0, F::decimal, 0, true, 0.2f, "low limit"},
    {"HH", T::channel, 0, 0, F::decimal, 0, true, 0.2f, "high-limit hysteresis"},
    {"LH", T::channel, 0, 0, F::decimal, 0, true, 0.2f, "low-limit hysteresis"},
    {"UN", T::channel, 0, 0, F::text, 0, true, 0.2f, "units text"},
    {"LC", T::channel, 0, 0, F::hex, 2, true, 0.2f, "limit_control_byte"},
    {"CK", T::channel, 0, 0, F::hex, 2, true, 0.2f, "key_display_byte"},
    {"CF", T::channel, 0, 0, F::hex, 8, true, 0.2f, "cal_flags"},
    {"FL", T::channel, 0, 0, F::hex, 2, true, 0.2f, "filter index 0 to 10"},
    {"CC", T::channel, 'A', 'F', F::decimal, 0, true, 0.2f, "calibration constant"},
    {"CL", T::channel, 'A', 'C', F::none, 0, false, 60.0f, "OK: calibration step done"},
    {"IA", T::channel, 'A', 'K', F::hex, 4, true, 0.2f, "input_action_row"},
    {"OE", T::channel, 'A', 'J', F::hex, 4, true, 0.2f, "output_event_row"},
    {"@A", T::channel, 0, 0, F::hex_text, 0, true, 0.2f, "plus_minus_scaling"},
    {"@B", T::channel, 0, 0, F::hex_text, 0, true, 0.2f, "module_record"},
    {"SC", T::channel, 0, 0, F::none, 0, false, 0.2f, "scale_pair"},
};

// Gives a digit only for 0 to 9 and does not check the range: the caller keeps to 1 to 3, or 0 for
// the all-channel queries.
char channel_digit(int channel) { return static_cast<char>('0' + channel); }

}  // namespace

const std::vector<CommandKey>& command_table() { return kTable; }

// Compares the whole key, case included: "mm" is found and "MM" is not, and "FS1" must lose its
// digit first. "RSA" is an entry of its own beside "RS".
const CommandKey* find_command(std::string_view key) {
  for (const CommandKey& k : kTable)
    if (key == k.key) return &k;
  return nullptr;
}

// Counts straight through the character codes, so row 26 gives '[' and not a second alphabet.
char row_letter(int row) { return static_cast<char>('A' + row); }

std::string channel_command(std::string_view key, int channel) {
  std::string s(key);
  s += channel_digit(channel);
  return s;
}

std::string row_command(std::string_view key, int channel, int row) {
  std::string s = channel_command(key, channel);
  s += row_letter(row);
  return s;
}

std::string system_row_command(std::string_view key, int row) {
  std::string s(key);
  s += row_letter(row);
  return s;
}

std::string units_command(int channel, std::string_view units) {
  std::string s = channel_command("UN", channel);
  // The blank keeps this a set command: "UN2" alone is the query for the text, as the
  // configuration download sends it.
  s += units.empty() ? std::string_view(" ") : units;
  return s;
}

double version_value(std::string_view version) {
  std::optional<double> v = library::parse_number(version);
  // A parsed infinity or NaN becomes 0 as well; NaN would make both comparisons below false, so no
  // gate would hold it back.
  return v && std::isfinite(*v) ? *v : 0;
}

// Both tests are strict: version 4.0 is neither above nor below a gate of 4.0.
bool version_above(std::string_view version, double gate) { return version_value(version) > gate; }
bool version_below(std::string_view version, double gate) { return version_value(version) < gate; }

}  // namespace zlink
