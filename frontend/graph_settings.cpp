/*
 * Turns each channel's graph setting from stored text into a struct and onto the live trace and
 * back, and does the arithmetic for limits, sample thinning and the mouse read-out. Loading runs
 * parse_channel_setting, then apply_setting; saving runs setting_of, then channel_setting_text.
 * Nothing here keeps state or touches the settings store: callers pass in text and traces and
 * store the results themselves.
 */
#include "frontend/graph_settings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/number_format.h"
#include "library/number_text.h"
#include "link/numeric.h"

namespace ostrel {

const std::array<int32_t, 16> colour_palette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

int32_t palette_colour(int index) { return colour_palette[static_cast<size_t>(std::clamp(index, 0, 15))]; }

namespace {

// Gives one field more than there are commas: an empty text gives one empty field, and "1,,2"
// gives three. parse_channel_setting relies on this count.
std::vector<std::string> split_fields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// A field's number; a field that is no number counts as 0.
double field_number(const std::string& field) { return library::parse_number(field).value_or(0); }

int16_t colour_index(const std::string& field) {
  // Clamped before rounding, so the result fits int16_t however large the number: "3.6" gives 4,
  // "99" gives 15.
  return static_cast<int16_t>(std::lround(zlink::clamp_real(field_number(field), 0, 15)));
}

float limit(const std::string& field) {
  double v = field_number(field);
  // The bounds lie just inside float's finite range, so the narrowing cannot overflow.
  return static_cast<float>(std::clamp(v, -3.4e38, 3.4e38));
}

}  // namespace

std::string channel_setting_key(const std::string& unit_id, int channel) {
  return unit_id + "-CHANNEL" + std::to_string(channel);
}

std::string default_channel_setting_text(int channel) {
  static const char* const kDefaults[] = {"11,0,-10000,10000,1,1", "13,0,-10000,10000,1,1", "10,0,-10000,10000,1,1"};
  // A channel outside 1..3 takes the nearest default: 0 gives the first, 7 the third.
  return kDefaults[std::clamp(channel, 1, 3) - 1];
}

graph_channel_setting parse_channel_setting(const std::string& text, int channel) {
  std::vector<std::string> f = split_fields(text);
  // A wrong count discards the whole text, good fields included. Each default has six fields, so
  // f[0] to f[5] exist from here on.
  if (f.size() != 6) f = split_fields(default_channel_setting_text(channel));
  graph_channel_setting s;
  s.trace_colour_index = colour_index(f[0]);
  s.text_colour_index = colour_index(f[1]);
  s.lower_limit = limit(f[2]);
  s.upper_limit = limit(f[3]);
  s.plot = field_number(f[4]) != 0;
  s.display = field_number(f[5]) != 0;
  return s;
}

std::string channel_setting_text(const graph_channel_setting& s) {
  // The field order must stay that of parse_channel_setting, which reads by position.
  return std::to_string(s.trace_colour_index) + "," + std::to_string(s.text_colour_index) + "," +
         library::single_text(s.lower_limit) + "," + library::single_text(s.upper_limit) + "," +
         (s.plot ? "1" : "0") + "," + (s.display ? "1" : "0");
}

graph_channel_setting setting_of(const channel_trace& c) {
  return {c.trace_colour_index, c.text_colour_index, c.lower_limit, c.upper_limit, c.plot, c.display};
}

// Leaves c.range as it was; lay_out_controls computes it again from the limits and the plot flag.
void apply_setting(const graph_channel_setting& s, channel_trace& c) {
  c.trace_colour_index = s.trace_colour_index;
  c.text_colour_index = s.text_colour_index;
  c.lower_limit = s.lower_limit;
  c.upper_limit = s.upper_limit;
  c.plot = s.plot;
  c.display = s.display;
}

int64_t graph_row_every(const std::string& seconds_text) {
  std::optional<double> seconds = library::parse_number(seconds_text);
  if (!seconds || *seconds < 100) return 1;
  // The seconds setting's own range; std::nearbyint rounds halves to even.
  return static_cast<int64_t>(std::nearbyint(std::min(*seconds, 1e6) / 100));
}

preset_limits preset_channel_limits(const channel_trace& c, float factor, graph_centre centre,
                                    const std::string& displayed_text, double full_scale) {
  double middle = 0;
  if (centre != graph_centre::about_zero) {
    middle = (static_cast<double>(c.upper_limit) + c.lower_limit) / 2;
    if (centre == graph_centre::displayed_value) {
      // A text that is no number leaves the centre of the present limits in use.
      if (std::optional<double> shown = library::parse_number(displayed_text)) middle = *shown;
    }
  }
  // Limits -100 and 300 with factor 0.5 give a half span of 100; about their own centre, 100, the
  // new limits are 0 and 200.
  const double half =
      factor > 0 ? factor * (static_cast<double>(c.upper_limit) - c.lower_limit) / 2 : full_scale;
  preset_limits p;
  p.upper = static_cast<float>(middle + half);
  p.lower = static_cast<float>(middle - half);
  p.range = static_cast<float>(2 * half);
  return p;
}

namespace {

std::string in_format(double value, const std::string& pattern) {
  return pattern.empty() ? library::single_text(static_cast<float>(value)) : library::format_number(value, pattern);
}

}  // namespace

std::string mouse_readout(const std::array<channel_trace, 3>& channels, int x_axis_channel, double x, double y) {
  std::string text;
  // Any value outside 0..2 means that the X axis is time.
  const bool xy = x_axis_channel >= 0 && x_axis_channel <= 2;
  if (xy) {
    text = "CH" + std::to_string(x_axis_channel + 1) + ":" +
           in_format(x, channels[static_cast<size_t>(x_axis_channel)].number_format);
  } else {
    text = "X:" + library::format_number(x, "0.00") + "s";
  }
  text += "\n";
  for (int n = 0; n < 3; ++n) {
    const channel_trace& c = channels[static_cast<size_t>(n)];
    if (n == x_axis_channel || !c.plot) continue;
    text += "CH" + std::to_string(n + 1) + ":" +
            in_format(static_cast<double>(c.upper_limit) - static_cast<double>(c.range) * y, c.number_format) + "\n";
  }
  return text;
}

}  // namespace ostrel
