#pragma once
// One row of the multi-unit front end's channel table: a channel of a unit
// on the bus, or an efficiency figure between two units, with what the poll
// cycle needs to show, round, plot and save its reading. Also the row's
// stored graph settings (five comma-separated fields) and the 16-colour
// palette by which a row keeps its colour as an index.

#include <cstdint>
#include <string>

namespace busdeck {

// A `last_value` at or above this has no point to draw from.
inline constexpr float kNoPoint = 1000000.0f;

struct bus_channel {
  float full_scale = 0;   // "FS<c>"; 100 for an efficiency row
  float last_value = 0;   // value plotted last; kNoPoint when none yet
  float upper = 0;        // value at the top of the chart (y = 1)
  float lower = 0;        // value at the bottom (y = 0)
  std::string units;      // "UN<c>"; an efficiency row's name
  std::string channel;    // "1" to "3"; an efficiency row's name
  std::string unit_id;    // the unit's ID letter; "EFF" for an efficiency row
  std::string kind;       // "TY<c>" ("NONE" for an empty slot); "EFF"
  int32_t colour = 0;     // 0x00BBGGRR of `colour_index`
  int16_t colour_index = 0;  // 0 to 15; 0: not graphed
  std::string format;     // display pattern at the full scale's magnitude
  float resolution = 0;   // display step; 0 shows readings unrounded
  bool graph = false;     // channel rows are plotted only while set
  float multiplier = 0;   // factor of an efficiency figure
};

// A double as a single-precision number; beyond the single range it is an
// infinity of its sign (a plain conversion would be undefined there).
float single_of(double value);

inline constexpr int kPaletteSize = 16;
// The colour of a palette index as 0x00BBGGRR; an index outside 0 to 15
// gives black (index 0).
int32_t palette_colour(int index);
// A stored index read back: outside 0 to 15 it is 0.
int16_t palette_index(double value);

// The stored form of a row's graph settings: colour index, lower, upper,
// "True"/"False", multiplier, joined by ",", numbers with "." as the point.
std::string setting_text(const bus_channel& row);
// The store key of a row: unit ID, "-CHANNEL-", channel (A-CHANNEL-2,
// EFF-CHANNEL-B/A).
std::string setting_key(const bus_channel& row);

// Applies a stored settings text to the row. Only a text of exactly five
// fields is applied (false otherwise, the row keeping its values); a field
// that is no number (or for `graph` none of "True", "False" or a number)
// keeps the row's value. An empty slot (`none_slot`) always gets colour
// index 0. Either way the limits are kept apart (`fix_equal_limits`).
bool apply_setting(bus_channel& row, const std::string& text, bool none_slot);

// The chart height of a value in the row's limits: 0 at `lower`, 1 at
// `upper`, limited to -10 and 10.
float graph_y(const bus_channel& row, float value);

}  // namespace busdeck
