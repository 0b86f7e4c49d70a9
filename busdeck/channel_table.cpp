/*
 * Holds the one channel table of the program and works out its contents: which rows make each
 * efficiency figure, what the figure is called, and the values a row starts with. Rows of unit u
 * begin at 3u, and the pairing and naming functions both depend on that layout. The fill functions
 * set a row's basics first, so that stored settings can override them later.
 */
#include "busdeck/channel_table.h"

#include <algorithm>
#include <cmath>

#include "library/files.h"
#include "library/hexstr.h"
#include "library/number_text.h"
#include "library/text_values.h"
#include "link/connection.h"

namespace busdeck {

namespace {

constexpr int kDigits = 4;             // display steps at four digits
constexpr int kSignificant = 6;        // reading labels at six significant digits
constexpr float kEfficiencyScale = 100;
constexpr int16_t kEfficiencyStep = 4;  // the display step index of a figure

std::vector<bus_channel> table;

}  // namespace

std::vector<bus_channel>& channel_table() { return table; }

int16_t efficiency_count(bool show_efficiency, int units) {
  if (!show_efficiency || units < 2) return 0;
  return units == 2 ? 1 : static_cast<int16_t>(units);
}

efficiency_rows efficiency_pair(int j, int m) {
  if (m == 1) return {5, 2};
  // Channel 3 of unit u is row 3u + 2. With three figures, j = 0 gives rows 5 and 2, j = 1 gives 8
  // and 5, and the last, j = 2, gives 8 and 2.
  if (j < m - 1) return {3 * j + 5, 3 * j + 2};
  return {3 * j + 2, 2};
}

std::string efficiency_name(const std::vector<bus_channel>& rows, int units, int j, int m) {
  auto id = [&](int r) { return r >= 0 && static_cast<size_t>(r) < rows.size() ? rows[static_cast<size_t>(r)].unit_id : ""; };
  if (j < m - 1) return id(3 * (j + 1)) + "/" + id(3 * j);
  // Also serves the single figure of two units: row 5 over row 0, "B/A". Any of a unit's three
  // rows yields its letter.
  return id(3 * units - 1) + "/" + id(0);
}

void fill_channel_row(bus_channel& row, const std::string& id, int c, const std::string& units,
                      const std::string& full_scale, const std::string& kind, const std::string& key_display) {
  row.unit_id = id;
  row.channel = std::to_string(c);
  row.units = units;
  auto fs = library::parse_number(full_scale);
  // A reply that is no usable number keeps the old full scale; the format and display step below
  // are computed from whichever value stands here.
  if (fs && std::isfinite(single_of(*fs))) row.full_scale = single_of(*fs);
  row.kind = kind;
  row.last_value = kNoPoint;
  row.format = library::number_format_pattern(row.full_scale, kSignificant, false);
  // After Ignore on a silent unit the reply is empty: the row keeps its step.
  if (library::is_hex_text(key_display) && key_display.size() <= 8) {
    // Dividing by 16 drops the last hex digit: "40" is 64 and gives index 4. Eight digits can
    // exceed 16 bits after that, hence the clamp before the cast.
    int32_t index = library::hex_to_long(key_display) / 16;
    row.resolution = single_of(
        zlink::display_resolution(row.full_scale, static_cast<int16_t>(std::clamp(index, -32768, 32767)), kDigits));
  } else {
    library::debug_trace("CK" + row.channel + " of unit " + id + " is no hex text: \"" + key_display + "\"", false);
  }
  row.graph = true;
}

void fill_efficiency_row(bus_channel& row, const std::string& name) {
  row.unit_id = "EFF";
  row.units = name;
  row.channel = name;
  row.full_scale = kEfficiencyScale;
  row.kind = "EFF";
  row.last_value = kNoPoint;
  row.format = library::number_format_pattern(kEfficiencyScale, kSignificant, false);
  row.resolution = single_of(zlink::display_resolution(kEfficiencyScale, kEfficiencyStep, kDigits));
  row.graph = true;
  // A multiplier of 0 would zero the figure, so an unset one becomes 1; a value already in the row
  // is kept.
  if (row.multiplier == 0) row.multiplier = 1.0f;
}

}  // namespace busdeck
