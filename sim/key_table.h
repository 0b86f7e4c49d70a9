#pragma once
// The simulator's own table of parameter keys: the settings a unit keeps and
// answers as plain queries and set commands. Keys with behaviour of their own
// (identity, live data, test mode, keys, calibration, memory, streams) are
// handled by the unit directly and are not in this table. Every key of the
// table can be queried and set; the query-only keys are all among the
// others.

#include <span>
#include <string_view>

namespace sim {

enum class ValueForm {
  decimal,  // plain decimal text with "."
  hex,      // upper-case hex of exactly `width` digits
  text,     // up to `width` characters, kept as received
  record,   // hex text; width 0 = any even width, else per module (see unit)
};

enum class ValueRule {
  any,
  non_negative,  // hysteresis
  contrast,      // 1 to 100
};

struct KeyDef {
  std::string_view key;       // two characters
  ValueForm form;
  int width;                  // digits or characters; 0 where the unit decides
  bool channel;               // a channel digit 1 to 3 follows the key
  char last_row;              // last row letter; 0 when the key has no rows
  std::string_view fallback;  // default value
  ValueRule rule;
};

// Every parameter key, in the order a configuration carries them.
std::span<const KeyDef> key_table();

// The definition of a two-character key, or nullptr.
const KeyDef* find_key(std::string_view key);

}  // namespace sim
