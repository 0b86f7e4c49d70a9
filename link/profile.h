#pragma once
// The link's two profiles. Every program talks through the shared profile;
// the memory dump tool selects the older one at its start, before anything
// is sent. The differences are all in this one table, so that the link,
// the setup dialog and the library stay one body of code.

namespace zlink {

enum class LinkProfile { shared, memgrab };

struct ProfileTraits {
  const char* line_end;        // after every command
  double exchange_floor;       // least reply wait of an exchange, seconds
  char quote;                  // around the lines quoted in link_error
  bool reopen_at_stored_baud;  // after Retry/Ignore: open_port at the stored baud, else PortOpen only
  bool exact_baud;             // open_link_port sets the exact baud after opening
  float identify_time_out;     // "VR" at connect
  const char* editions;        // edition characters at 10 that need " v" at 11
  float type_time_out;         // "TY1" to "TY3" at connect
  bool probe_sets_port;        // probe_port switches DTR and RTS on and writes the stored baud
};

// Chooses the profile (the shared one until called).
void set_link_profile(LinkProfile profile);
LinkProfile link_profile();
const ProfileTraits& profile();

// Raises every exchange's least reply wait to `seconds` (0, the default:
// the profile's own floor). The test fixtures that are not about time-outs
// set a generous one, so that a slow answer on a loaded machine is still an
// answer; a unit that does answer is never kept waiting any longer.
void set_least_reply_wait(double seconds);

}  // namespace zlink
