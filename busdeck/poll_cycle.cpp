/*
 * Small calculations for the poll loop that keep no state between calls: the caller passes in
 * readings, status words and clock values and gets back a number, a colour or a caption.
 */
#include "busdeck/poll_cycle.h"

#include <cmath>

#include "busdeck/bus_channel.h"
#include "library/hexstr.h"
#include "library/number_format.h"
#include "library/number_text.h"
#include "link/numeric.h"
#include "link/reply_form.h"
#include "link/words.h"

namespace busdeck {

// With a value of 12.3 and a step of 0.5, 24.6 steps round to 25 and give 12.5.
float rounded_reading(double value, float resolution) {
  if (resolution == 0) return single_of(value);
  double step = resolution;
  return single_of(zlink::round_half_up(value / step) * step);
}

int32_t lamp_colour(int32_t status, int lamp) {
  using zlink::channel_status_byte::Lamp;
  switch (zlink::channel_status_byte::lamp(status, lamp)) {
    case Lamp::green: return kGreen;
    case Lamp::yellow: return kYellow;
    case Lamp::red: return kRed;
    case Lamp::white: break;
  }
  return kWhite;
}

bool status_alarm(int32_t status) { return (status & zlink::channel_status_byte::kAnyLamp) != 0; }

int32_t io_box_colour(int32_t io_word, int bit) { return (io_word >> bit) & 1 ? kRed : kWhite; }

// The form is checked first, so a malformed reply gives nothing rather than a wrong word.
std::optional<int32_t> parse_io_word(const std::string& reply) {
  if (!zlink::is_io_reply(reply)) return std::nullopt;
  return library::hex_to_long(reply);
}

float efficiency_figure(float multiplier, float numerator, float denominator) {
  if (denominator == 0) return 0;
  return multiplier * 100.0f * numerator / denominator;
}

std::string efficiency_text(float figure) { return library::format_number(figure, "0.00"); }

// 30 cycles in 2000 ms give 15 Hz; an elapsed time of zero or less gives 0 instead of a division
// by zero.
std::string rate_text(int32_t cycles, double elapsed_ms) {
  double rate = elapsed_ms > 0 ? cycles * 1000.0 / elapsed_ms : 0;
  return library::format_number(rate, "###.00 Hz");
}

// With a period of 500, 990 to 1010 crosses (1 and 2), 1010 to 1490 does not (2 and 2). Several
// boundaries passed at once count as one crossing.
bool crossed_boundary(double earlier_ms, double now_ms, double period_ms) {
  return std::floor(earlier_ms / period_ms) != std::floor(now_ms / period_ms);
}

std::string row_time_text(double elapsed_ms) { return library::format_number(elapsed_ms / 1000.0, "#.000"); }

}  // namespace busdeck
