// How the replies to each command line come, learned from the last ones:
// their length, and how long after the command their end arrived. The reply
// wait uses it to sleep through the time in which a reply cannot be whole
// yet, instead of waking for each of its characters.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string>

namespace zlink {

using SteadyClock = std::chrono::steady_clock;

// What one wait learned of its reply: its length, line end included, and
// when its end was seen after the command went out. `exact` when the wait
// was waiting for input as the end came; otherwise the end came at some time
// before it was seen, during a sleep.
struct ReplySeen {
  size_t length = 0;
  SteadyClock::duration end{};
  bool exact = false;
};

// What the last replies to a command line say of the next.
struct ExpectedReply {
  // The last reply's length, line end included; 0 when none is known.
  size_t length = 0;
  // How long after the command the wait may sleep before it first looks
  // for the reply: shortly before the ends of the last few replies at this
  // character time. Zero when too little is known, or when replies came
  // back at once (a line without pacing).
  SteadyClock::duration first_sleep{};
};

ExpectedReply expected_reply(const std::string& line, SteadyClock::duration one_char);

void learn_reply(const std::string& line, SteadyClock::duration one_char, const ReplySeen& seen);

}  // namespace zlink
