#pragma once
// Checks the rows a front end saved on a noisy line against what the
// simulator sent: every saved reading must be the fields of one reply that
// the simulator sent undamaged to that reading's own command, each reply
// used at most once and in the order sent. A row of a failed cycle may be
// missing; none may be merged, changed or another command's.
//
//   sim::ReplyMatcher a(line.trace(), "ADC0", [](const std::string& r) { return r; });
//   if (!a.take(fields_of_unit_a)) ... a damaged row
//
// Also the table of line faults that a soak run puts on the line in turn.

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "sim/fault.h"
#include "sim/instrument.h"

namespace sim {

class ReplyMatcher {
 public:
  // The undamaged replies to `answers` (unit ID and command) in the trace,
  // each made into a row's form by `as_row`.
  ReplyMatcher(const std::vector<TraceEntry>& trace, const std::string& answers,
               const std::function<std::string(const std::string& reply)>& as_row);
  // Takes the first reply after the last one taken whose row form is `row`;
  // false when there is none (the row is damaged, or another's).
  bool take(const std::string& row);
  size_t replies() const { return rows_.size(); }
  size_t taken() const { return taken_; }

 private:
  std::vector<std::string> rows_;
  size_t next_ = 0;
  size_t taken_ = 0;
};

struct SoakFigures {
  long compared = 0;  // readings saved and checked
  long missing = 0;   // cycles (or units of a cycle) without a saved reading
  long damaged = 0;   // saved readings that are no undamaged reply to their command
  std::vector<std::string> examples;  // the first few damaged rows
  void add_damaged(const std::string& row);
};

// The faults of a noisy line for one unit and command: a late reply, a
// backlog through a silence, junk, a changed digit, two replies in one
// read, random text, a flood of unsolicited lines and a silence long enough
// for the link's box. `late_ms` is past the command's time-out.
std::vector<Fault> noisy_line_faults(char unit, const std::string& key, int late_ms, std::minstd_rand& random);

// The comma-separated fields of a saved row, empty ones included.
std::vector<std::string> comma_fields(const std::string& row);

}  // namespace sim
