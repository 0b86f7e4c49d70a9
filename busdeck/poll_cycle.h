#pragma once
// What one poll cycle of the multi-unit front end computes without a
// window: the shown value of a reading, the lamp and logic-I/O colours, the
// efficiency figure, the rate text and the clock boundaries that pace the
// display. Clock values are milliseconds as doubles: a float stops counting
// single milliseconds some hours after the machine started.

#include <cstdint>
#include <optional>
#include <string>

namespace busdeck {

// Colours as 0x00BBGGRR.
inline constexpr int32_t kWhite = 0xFFFFFF;
inline constexpr int32_t kRed = 0x0000FF;
inline constexpr int32_t kGreen = 0x00FF00;
inline constexpr int32_t kYellow = 0x00FFFF;

// The reading shown: a whole multiple of the display step (halves up),
// computed in double precision; a step of 0 shows the value unrounded.
float rounded_reading(double value, float resolution);

// Lamp 0, 1 or 2 of a channel status byte.
int32_t lamp_colour(int32_t status, int lamp);
// A status byte that lights any lamp raises the alarm (overload alone does not).
bool status_alarm(int32_t status);
// Box b of the sixteen logic-I/O boxes: red for a set bit, white for a clear one.
int32_t io_box_colour(int32_t io_word, int bit);
// An "IO" reply as its word; nothing unless it is exactly 4 hex digits.
std::optional<int32_t> parse_io_word(const std::string& reply);

// multiplier x 100 x numerator / denominator in single precision; 0 for a
// zero denominator.
float efficiency_figure(float multiplier, float numerator, float denominator);
// The figure's caption, "0.00".
std::string efficiency_text(float figure);

// Cycles per second as "###.00 Hz".
std::string rate_text(int32_t cycles, double elapsed_ms);
// True when the clock crossed a boundary of `period_ms` between the two values.
bool crossed_boundary(double earlier_ms, double now_ms, double period_ms);
// A data row's time: seconds since saving began, "#.000".
std::string row_time_text(double elapsed_ms);

}  // namespace busdeck
