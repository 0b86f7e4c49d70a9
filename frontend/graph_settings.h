#pragma once
// The graph's stored settings and the rules that need no window: the
// sixteen-colour palette, the per-channel graph setting of each unit ID, how
// often a sample is stored in the graph file, the limit presets and the
// mouse read-out of the graph box.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "frontend/channel_trace.h"

namespace ostrel {

// Where the graph settings live in the settings store.
inline constexpr const char* kGraphApp = "Ostrel";
inline constexpr const char* kGraphSection = "Graphing Settings";

// The sixteen fixed colours (0x00BBGGRR) that every colour index selects.
extern const std::array<int32_t, 16> colour_palette;
// The palette colour of an index, the index clamped to 0..15.
int32_t palette_colour(int index);

// One channel's stored graph setting "<unit ID>-CHANNEL<n>": six
// comma-separated fields.
struct graph_channel_setting {
  int16_t trace_colour_index = 0;
  int16_t text_colour_index = 0;
  float lower_limit = 0;
  float upper_limit = 0;
  bool plot = false;
  bool display = false;
};

std::string channel_setting_key(const std::string& unit_id, int channel);
// The default text of channel 1..3.
std::string default_channel_setting_text(int channel);
// A text that does not split into exactly six fields gives the channel's
// default; indices are clamped to 0..15; a flag is set when its number is not 0.
graph_channel_setting parse_channel_setting(const std::string& text, int channel);
std::string channel_setting_text(const graph_channel_setting& setting);
graph_channel_setting setting_of(const channel_trace& channel);
void apply_setting(const graph_channel_setting& setting, channel_trace& channel);

// Which samples since the last restart are stored in the graph file, by the
// seconds box's text: those numbered a multiple of the m returned. m is 1
// (every sample) below 100 seconds per screen or when the text is no number,
// else the seconds / 100 rounded half to even (the seconds limited to the
// setting's range, so any numeric text gives a usable m).
int64_t graph_row_every(const std::string& seconds_text);

// How `preset_graph_limits` centres each channel's limits.
enum class graph_centre : int16_t {
  about_zero = 0,       // symmetric about 0 (the View menu's "centre 0")
  current_centre = 1,   // about the centre of the limits in force
  displayed_value = 2,  // about the value the channel shows now
};

struct preset_limits {
  float upper = 0;
  float lower = 0;
  float range = 0;
};
// New limits of one channel: centred by `centre` (the displayed value is the
// channel's data label, used when it is numeric), half span `factor` x half
// the old span, or the full scale when factor is not above 0.
preset_limits preset_channel_limits(const channel_trace& channel, float factor, graph_centre centre,
                                    const std::string& displayed_text, double full_scale);

// The read-out of a mouse press at graph coordinates (x, y): the X line,
// then one line per other plotted channel; lines end with a line break.
std::string mouse_readout(const std::array<channel_trace, 3>& channels, int x_axis_channel, double x, double y);

}  // namespace ostrel
