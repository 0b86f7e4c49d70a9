#pragma once
// The noise test's rules that need no window: which channels it samples,
// which stream it asks for, how a stream line adds its samples, and the
// footer of its report. The test itself is frm_ostrel::run_noise_test.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/stats.h"

namespace ostrel {

// 1 when character 8 of the identity is "0", else 2.
int noise_channel_count(const std::string& identity);
// "XP" for the raw kind (0) on a "Model Z" whose version (the number after
// " v", compared as a number) is above 7.3, else "XC"; then the digit of
// 2 - channel count.
std::string noise_stream_command(const std::string& identity, int16_t kind);
// One stream field as a sample: signed 16-bit hex ("FFFF" is -1); nothing
// for a field that is not hex or has more than four digits.
std::optional<double> stream_sample(const std::string& field);
// Adds the samples of one read of the stream. A read may hold several lines
// (the instrument streams faster than it is read); each line is taken
// alone. A line with another field count than `records` adds nothing; a
// field that is no sample is skipped alone. Refused lines go to the trace.
void add_stream_text(const std::string& text, std::vector<zlink::stats_record>& records);
// CR LF "*****" [" Cal-Zero Offset, Tare, and"] " Filter ignored *****" CR LF.
std::string noise_footer(const std::string& stream_command);
// The percent-of-full-scale factor: scale x 100 / full scale, 0 when the
// full-scale reply is no non-zero number.
double percent_factor(double scale, const std::string& full_scale_reply);
// The scale of a channel's report: the negative one for a negative mean.
double noise_scale(double mean, double positive_scale, double negative_scale);
// A channel filter reply that can be sent back: two hex digits.
bool restorable_filter(const std::string& reply);

}  // namespace ostrel
