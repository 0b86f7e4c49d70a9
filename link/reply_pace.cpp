#include "link/reply_pace.h"

#include <algorithm>
#include <map>

namespace zlink {

namespace {

// The ends of this many replies are kept, and the sleep ends half a
// character before the second earliest of them: one reply that came early
// (a short one) does not cut the next sleeps short, and one that came late
// (a loaded machine, an instrument busy for a moment) does not make them
// sleep past the next reply's end.
constexpr size_t kEndsKept = 4;
constexpr int kMarginDivisor = 2;

struct Pace {
  size_t length = 0;
  SteadyClock::duration one_char{};  // the character time the ends were seen at
  std::array<SteadyClock::duration, kEndsKept> ends{};
  size_t ends_seen = 0;
  int late_in_a_row = 0;  // ends seen only after a sleep, since the last seen as it came
};

std::map<std::string, Pace>& paces() {
  static std::map<std::string, Pace> known;
  return known;
}

}  // namespace

ExpectedReply expected_reply(const std::string& line, SteadyClock::duration one_char) {
  auto known = paces().find(line);
  if (known == paces().end()) return {};
  const Pace& pace = known->second;
  if (pace.one_char != one_char || pace.ends_seen < kEndsKept) return {pace.length};
  auto ends = pace.ends;
  std::nth_element(ends.begin(), ends.begin() + 1, ends.end());
  return {pace.length, std::max<SteadyClock::duration>(ends[1] - one_char / kMarginDivisor, {})};
}

// An end seen only after a sleep came at some time before it was seen. It is
// kept earlier than seen, by one character, then twice as much each time in
// a row, so that the sleeps soon end before the replies do again (replies
// that suddenly come much sooner cost a few late looks, not one per
// character of the difference).
void learn_reply(const std::string& line, SteadyClock::duration one_char, const ReplySeen& seen) {
  Pace& pace = paces()[line];
  if (pace.one_char != one_char) pace = Pace{0, one_char};  // ends seen at another baud say nothing
  pace.length = seen.length;
  SteadyClock::duration end = seen.end;
  if (seen.exact) {
    pace.late_in_a_row = 0;
  } else {
    end -= one_char * (1L << std::min(pace.late_in_a_row, 20));
    ++pace.late_in_a_row;
  }
  pace.ends[pace.ends_seen % kEndsKept] = std::max<SteadyClock::duration>(end, {});
  ++pace.ends_seen;
}

}  // namespace zlink
