#pragma once
// Connecting to the instrument and what the connection learns: the identity
// reply of "VR" with the firmware version and the tick rate of the time
// counter, the module type of each channel, the current channel of a dialog,
// and the display step of a channel.

#include <cstdint>
#include <functional>
#include <string>

namespace zlink {

// An identity reply taken apart. Accepted replies are 14 to 16 characters:
// "Model Z", a digit, one more character, then " v" at 10 (no edition) or an
// edition "A", "1" or "+" at 10 with " v" at 11, then a number. The older
// profile knows the editions "1" and "+" only, so it refuses "A".
struct Identity {
  bool accepted = false;
  bool plus = false;        // "+" edition: version + 7, 7812.5 ticks/s
  double tick_rate = 2000;  // 7812.5 for a "+" reply, even when refused
  std::string version;      // the number re-written as text, "" when refused
};
Identity parse_identity(const std::string& reply);

// Shows the communications setup dialog modally (tests replace it). The
// default shows frm_commzelm.
using SetupDialog = std::function<void()>;
void set_setup_dialog(SetupDialog dialog);
void show_setup_dialog();

// Returns only once an instrument has answered "VR" on a port; shows the
// setup dialog after each failure. The program ends through the dialog's
// Abort, a Cancel or a No.
void connect_instrument();
void disconnect_instrument();
bool is_connected();
// One identification, no retry and no box.
bool identify_instrument();
std::string version_reply();
std::string instrument_version();
bool is_plus_model();
double tick_rate();

// The current channel and its module type, read afresh with "TY" & n.
void select_channel(int16_t n);
int16_t current_channel();
std::string current_module_type();
// The module type read at connect for channel 1 to 3; "NONE" otherwise.
std::string channel_module_type(int n);
// prefix & " CH" & channel & ": " & the module's title.
std::string channel_title(const std::string& prefix);

// The display step of a channel of full scale `fs` at resolution index `k`
// with `digits` digits, on the 1-2-5 series.
double display_resolution(double fs, int16_t k, int32_t digits);

}  // namespace zlink
