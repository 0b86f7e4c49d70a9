/*
 * Turns a description such as "delay,unit=A,ms=250" into a Fault and decides whether a fault hits
 * a given command. parse_fault splits the text at commas, looks up the first item in the kind
 * table and passes the later ones to apply_item, which overwrites the Fault's defaults; the first
 * bad item ends the parse with an error text. Matching leaves the count alone, so the caller uses
 * it up.
 */
#include "sim/fault.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>
#include <vector>

#include "sim/wire_text.h"

namespace sim {

namespace {

// Read in both directions, so a new kind needs a row and a larger size; a size raised without a
// row would leave an empty name that matches an empty description.
constexpr std::array<std::pair<std::string_view, FaultKind>, 13> kind_names{{
    {"silent", FaultKind::silent},
    {"delay", FaultKind::delay},
    {"error", FaultKind::error},
    {"split", FaultKind::split},
    {"junk", FaultKind::junk},
    {"wrong_unit", FaultKind::wrong_unit},
    {"cut_line", FaultKind::cut_line},
    {"disconnect", FaultKind::disconnect},
    {"record", FaultKind::record},
    {"backlog", FaultKind::backlog},
    {"digit", FaultKind::digit},
    {"stale", FaultKind::stale},
    {"flood", FaultKind::flood},
}};

bool read_int(std::string_view text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be used up: "12x" fails although 12 was already stored in out.
  return ec == std::errc() && end == text.data() + text.size();
}

// "\xHH" escapes to bytes; other text stays.
std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) != "\\x") {
      out += text[i];
      continue;
    }
    auto byte = parse_hex(text.substr(i + 2, 2));
    // The length test rejects an escape cut short at the end of the text.
    if (!byte || i + 4 > text.size()) return std::nullopt;
    out += static_cast<char>(*byte);
    i += 3;
  }
  return out;
}

// Applies one "name=value" item; returns an error text, "" when it is good.
std::string apply_item(Fault& f, std::string_view name, std::string_view value) {
  if (name == "unit" || name == "other") {
    if (!is_unit_id(value)) return "a unit ID is one letter: " + std::string(value);
    (name == "unit" ? f.unit : f.other) = value[0];
    return "";
  }
  if (name == "key") {
    f.key = value;
    return "";
  }
  if (name == "text") {
    auto t = unescape(value);
    if (!t) return "bad \\x escape in " + std::string(value);
    f.text = *t;
    return "";
  }
  int* target = name == "count" ? &f.count : name == "ms" ? &f.ms : name == "pieces" ? &f.pieces
                : name == "keep"  ? &f.keep
                                  : nullptr;
  if (target == nullptr) return "unknown fault item " + std::string(name);
  if (!read_int(value, *target)) return "not a whole number: " + std::string(value);
  return "";
}

}  // namespace

bool Fault::applies(char unit_id, std::string_view command) const {
  // A negative count never runs out; a command shorter than the key cannot match.
  return count != 0 && (unit == 0 || unit == unit_id) && command.substr(0, key.size()) == key;
}

std::string_view fault_kind_name(FaultKind kind) {
  for (const auto& [name, k] : kind_names)
    if (k == kind) return name;
  return "?";
}

std::optional<Fault> parse_fault(std::string_view description, std::string& error) {
  std::vector<std::string_view> items;
  // Commas split before escapes are decoded, so a comma inside text must be written \x2C.
  for (size_t from = 0;;) {
    size_t comma = description.find(',', from);
    items.push_back(description.substr(from, comma == std::string_view::npos ? comma : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  Fault f;
  auto named = std::find_if(kind_names.begin(), kind_names.end(), [&](const auto& n) { return n.first == items[0]; });
  if (named == kind_names.end()) {
    error = "unknown fault kind " + std::string(items[0]);
    return std::nullopt;
  }
  f.kind = named->second;
  for (size_t i = 1; i < items.size(); ++i) {
    size_t eq = items[i].find('=');
    if (eq == std::string_view::npos) {
      error = "fault item without '=': " + std::string(items[i]);
      return std::nullopt;
    }
    // Only the first "=" divides, so a value may contain more of them. A good item leaves error
    // empty.
    error = apply_item(f, items[i].substr(0, eq), items[i].substr(eq + 1));
    if (!error.empty()) return std::nullopt;
  }
  return f;
}

}  // namespace sim
