/*
 * Turns a channel row's graph settings into stored text and back, and derives what drawing needs:
 * a packed colour and a chart height. apply_setting takes fields by position, so setting_text must
 * keep the same order and count. Limits and multiplier read back pass through read_float and
 * single_of, which keep infinities and NaN out of the row.
 */
#include "busdeck/bus_channel.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "busdeck/busdeck_bas.h"
#include "library/number_text.h"
#include "library/text_values.h"

namespace busdeck {

namespace {

struct rgb {
  int red, green, blue;
};

// Index to red, green and blue.
constexpr std::array<rgb, kPaletteSize> kPalette = {{
    {0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},
    {128, 0, 0},     {128, 0, 128},   {128, 128, 0},   {192, 192, 192},
    {128, 128, 128}, {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
}};

constexpr int kSettingFields = 5;

// "True", "False" (in any case) or a number, non-zero being true.
std::optional<bool> parse_flag(const std::string& text) {
  std::string lower = text;
  // The lambda takes unsigned char because tolower is undefined for negative char values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "true") return true;
  if (lower == "false") return false;
  if (auto v = library::parse_number(text)) return *v != 0;
  return std::nullopt;
}

void read_float(const std::string& text, float& field) {
  auto v = library::parse_number(text);
  if (v && std::isfinite(single_of(*v))) field = single_of(*v);
}

}  // namespace

float single_of(double value) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // A NaN fails this comparison and passes through the cast as a NaN; read_float then rejects it
  // with its isfinite test.
  if (std::abs(value) > std::numeric_limits<float>::max()) return value > 0 ? inf : -inf;
  return static_cast<float>(value);
}

int32_t palette_colour(int index) {
  if (index < 0 || index >= kPaletteSize) index = 0;
  const rgb& c = kPalette[static_cast<size_t>(index)];
  // Red is the low byte: index 12 gives 0x0000FF, index 9 gives 0xFF0000.
  return c.red | c.green << 8 | c.blue << 16;
}

int16_t palette_index(double value) {
  double whole = std::nearbyint(value);  // halves to even, as a stored integer is read
  // Written as a negated range test so that a NaN also gives 0. 15.4 rounds to 15 and is kept;
  // 15.5 rounds to 16 and gives 0.
  if (!(whole >= 0 && whole < kPaletteSize)) return 0;
  return static_cast<int16_t>(whole);
}

std::string setting_text(const bus_channel& row) {
  return library::int_text(row.colour_index) + "," + library::single_text(row.lower) + "," +
         library::single_text(row.upper) + "," + (row.graph ? "True" : "False") + "," +
         library::single_text(row.multiplier);
}

std::string setting_key(const bus_channel& row) { return row.unit_id + "-CHANNEL-" + row.channel; }

bool apply_setting(bus_channel& row, const std::string& text, bool none_slot) {
  std::vector<std::string> parts(11);  // at most ten parts
  if (library::split_text(text, ",", parts) != kSettingFields) {
    fix_equal_limits(row);  // the row keeps what it holds, its limits apart all the same
    return false;
  }
  if (none_slot) {
    row.colour_index = 0;
  } else if (auto v = library::parse_number(parts[0])) {
    row.colour_index = palette_index(*v);
  }
  row.colour = palette_colour(row.colour_index);
  read_float(parts[1], row.lower);
  read_float(parts[2], row.upper);
  // Must follow both reads, as it compares the new limits: "3,5,5,True,1" leaves lower 5 and upper
  // 6.
  fix_equal_limits(row);
  if (auto flag = parse_flag(parts[3])) row.graph = *flag;
  read_float(parts[4], row.multiplier);
  return true;
}

float graph_y(const bus_channel& row, float value) {
  float range = row.upper - row.lower;
  if (range == 0) range = 1;  // a row whose limits were never kept apart
  float y = (value - row.lower) / range;
  // Tested before the clamp, which would hand a NaN on to the drawing code.
  if (std::isnan(y)) return 0;
  return std::clamp(y, -10.0f, 10.0f);
}

}  // namespace busdeck
