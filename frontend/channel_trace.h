#pragma once
// The main window's record of one channel: what the graph draws it with and
// what the channel display shows. The window holds three, channels 1 to 3.

#include <cstdint>
#include <string>

namespace ostrel {

struct channel_trace {
  float last_y = 0;       // y of the last plotted point, in graph y units
  float upper_limit = 0;  // value at the graph's top edge (y = 0)
  float lower_limit = 0;  // value at the bottom edge (y = 1)
  float range = 0;        // upper - lower while plotted, else 0 (never drawn)
  std::string units;      // the "UN" reply
  float value = 0;        // latest reading of the current-data reply
  float resolution = 0;   // display step
  float last_shown_value = 0;
  int32_t trace_colour = 0;  // 0x00BBGGRR, from the trace colour index
  std::string number_format;
  int16_t text_colour_index = 0;   // palette index of the label's text
  int16_t trace_colour_index = 0;  // palette index of the trace and label back
  bool plot = false;     // drawn on the graph
  bool display = false;  // data label, units and lamps shown
  bool present = false;  // a module is fitted ("TY" not "NONE")
};

}  // namespace ostrel
