/*
 * Compares rows saved by a front end with the replies in a line trace, and builds the faults that
 * disturb the line meanwhile. ReplyMatcher filters the trace once into rows and then moves a
 * cursor forward through them as rows are taken.
 */
#include "sim/soak_check.h"

namespace sim {

ReplyMatcher::ReplyMatcher(const std::vector<TraceEntry>& trace, const std::string& answers,
                           const std::function<std::string(const std::string& reply)>& as_row) {
  for (const TraceEntry& e : trace) {
    if (e.received || e.damaged || e.answers != answers) continue;
    // The reply is the write's last line (a stale copy may stand before it).
    std::string text = e.bytes;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    // For "old\rnew\r" the trailing ends are gone by now, and the text after the last remaining
    // one, "new", is the reply.
    size_t start = text.find_last_of("\r\n");
    rows_.push_back(as_row(start == std::string::npos ? text : text.substr(start + 1)));
  }
}

bool ReplyMatcher::take(const std::string& row) {
  for (size_t i = next_; i < rows_.size(); ++i) {
    if (rows_[i] != row) continue;
    // Moving past the match uses it up along with the replies skipped before it; a failed search
    // leaves the cursor alone, so one damaged row does not spoil later ones.
    next_ = i + 1;
    ++taken_;
    return true;
  }
  return false;
}

void SoakFigures::add_damaged(const std::string& row) {
  ++damaged;
  if (examples.size() < 5) examples.push_back(row);
}

std::vector<Fault> noisy_line_faults(char unit, const std::string& key, int late_ms, std::minstd_rand& random) {
  auto text = [&](size_t length) {
    std::string t;
    // Gives codes 33 to 126: printable, without the blank.
    for (size_t i = 0; i < length; ++i) t += static_cast<char>('!' + random() % 94);
    for (char& c : t)
      if (c == ',') c = ';';  // no field separators: a random line of three fields is not text
    return t;
  };
  auto f = [&](FaultKind kind) { return Fault(kind).for_unit(unit).for_key(key).times(1); };
  // The junk byte is 14 to 31, a control character that is neither carriage return nor line feed.
  return {
      f(FaultKind::delay).with_ms(late_ms),
      f(FaultKind::backlog).times(3),
      f(FaultKind::junk).with_text(std::string(1, static_cast<char>(14 + random() % 18))),
      f(FaultKind::digit).with_text(random() % 2 ? "Y" : "B"),
      f(FaultKind::stale),
      f(FaultKind::error).with_text(text(3 + random() % 20)),
      f(FaultKind::flood).in_pieces(5 + static_cast<int>(random() % 30)).with_text(text(10 + random() % 30)),
      f(FaultKind::silent).times(4),
  };
}

std::vector<std::string> comma_fields(const std::string& row) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (size_t comma; (comma = row.find(',', at)) != std::string::npos; at = comma + 1)
    fields.push_back(row.substr(at, comma - at));
  fields.push_back(row.substr(at));
  return fields;
}

}  // namespace sim
