#pragma once
// The channel table: three rows for the channels of every unit of the
// roster (row 3u + c - 1 for channel c of the unit at position u), then one
// row for every efficiency figure between units. The window's build
// (`frm_485::build_channel_table`) fills it; what it computes without a
// window is here.

#include <cstdint>
#include <string>
#include <vector>

#include "busdeck/bus_channel.h"

namespace busdeck {

std::vector<bus_channel>& channel_table();

// Efficiency figures for `units` units: none when they are not shown or
// fewer than two units; one for two; one per unit for three or more.
int16_t efficiency_count(bool show_efficiency, int units);

// The channel-3 rows whose readings make efficiency figure j of m.
struct efficiency_rows {
  int numerator;
  int denominator;
};
efficiency_rows efficiency_pair(int j, int m);

// The name of efficiency figure j of m: the next unit over this one
// ("B/A", "C/B"), the last one the last unit over the first ("C/A").
std::string efficiency_name(const std::vector<bus_channel>& table, int units, int j, int m);

// The table's channel row c (1 to 3) of a unit filled from its replies,
// before its stored settings are applied. A "CK" reply that is no hex text
// keeps the row's display step.
void fill_channel_row(bus_channel& row, const std::string& id, int c, const std::string& units,
                      const std::string& full_scale, const std::string& kind, const std::string& key_display);
// An efficiency row named `name`, before its stored settings are applied.
void fill_efficiency_row(bus_channel& row, const std::string& name);

}  // namespace busdeck
