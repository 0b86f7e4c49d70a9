/*
 * Builds time stamps, extends the platform's 32-bit millisecond tick into a growing count, and
 * fits numbers and text into columns. In the column functions the sign of the width picks the side
 * of the padding and its magnitude the size. format_real gets its digits from format_number
 * through a generated pattern, then adds the sign, and cuts or pads last. The clock keeps its
 * state between calls, so its result depends on earlier ones.
 */
#include "library/numbers_dates.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/number_format.h"
#include "library/number_text.h"
#include "library/text_values.h"
#include "platform/clock.h"

namespace library {

namespace {

// The platform's default number of decimals.
constexpr int kDefaultDecimals = 2;
// Enough for every double written in fixed form.
constexpr int kMaxDecimals = 1100;

struct ClockRecord {
  int32_t last = 0;
  int32_t wraps = 0;
};
ClockRecord clock_record;

// Rounded half away from zero like every number the suite shows, so a column
// of the noise report agrees with the display ("2.675" to 2 decimals is 2.68).
std::string fixed_text(double magnitude, int decimals) {
  // Two decimals give the pattern "0.00"; none gives "0", as "0." would leave a bare point in the
  // text.
  return format_number(magnitude, decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0");
}

}  // namespace

std::string date_time_text(const QDateTime& when, const std::string& separator) {
  return when.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + separator +
         when.toString(QStringLiteral("HH:mm:ss")).toStdString();
}

std::string compact_time_stamp(const QDateTime& when) {
  const QDate d = when.date();
  const QTime t = when.time();
  // Of these parts the year alone reaches 64 and takes two digits: 2026 = 31 * 64 + 42.
  const int32_t parts[] = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
  std::string out;
  for (int32_t p : parts) out += radix_text(p, 64);
  return out;
}

double clock_ms() {
  // A signed comparison and a signed sum: the count steps where the tick
  // passes 2147483647, so the result is the unsigned tick continued past 2^32.
  const int32_t t = static_cast<int32_t>(platform::timeGetTime());
  // Since `last` starts at 0, a first tick of 3000000000, read as -1294967296, counts one wrap and
  // returns 3000000000. Calls must come less than 2^32 ms (about 49 days) apart for each wrap to
  // be noticed.
  if (t < clock_record.last) ++clock_record.wraps;
  clock_record.last = t;
  return clock_record.wraps * 4294967296.0 + t;
}

void pause_ms(int32_t ms) {
  platform::do_events();
  // Sleep takes an unsigned time, so a negative value would turn into a very long wait.
  if (ms >= 0) platform::Sleep(static_cast<uint32_t>(ms));
}

std::string format_real(double value, int32_t width, int32_t& decimals, bool plus, const std::string& pad) {
  // Widened first, because the lowest 32-bit width has no positive counterpart in 32 bits.
  const int64_t n = std::llabs(static_cast<int64_t>(width));
  // Runs before the test for -1, so a width of 0 yields -1 and then the default of 2 places. Width
  // 8 yields 7; width -8 yields -9, which the clamp below raises to 0.
  if (decimals < -1) decimals = width - 1;
  int places = decimals == -1 ? kDefaultDecimals : decimals;
  places = std::clamp(places, 0, kMaxDecimals);
  std::string t = fixed_text(std::fabs(value), places);
  if (value < 0) {
    t = "-" + t;
  } else if (plus) {
    t = "+" + t;
  }
  // Cuts from the right whatever stands there: 1234.56 in width 5 becomes "1234.".
  if (static_cast<int64_t>(t.size()) > n) t.resize(static_cast<size_t>(n));
  if (pad.empty() || static_cast<int64_t>(t.size()) == n) return t;
  const std::string p = repeat_text(pad, static_cast<int>(n - static_cast<int64_t>(t.size())));
  if (width < 0) return t + p;
  // Keeps the sign in front of the fill: -5 with 2 decimals, width 8 and pad "0" gives "-0005.00".
  if ((t[0] == '-' || t[0] == '+') && pad != " ") return t.substr(0, 1) + p + t.substr(1);
  return p + t;
}

std::string format_real(double value, int32_t width, const int32_t& decimals, bool plus, const std::string& pad) {
  // The copy is an lvalue that is not const, so the call picks the other overload, and the
  // adjusted decimals are dropped.
  int32_t d = decimals;
  return format_real(value, width, d, plus, pad);
}

std::string format_int(int32_t value, int width, bool plus) {
  std::string t = int_text(value);
  if (plus && value >= 0) t = "+" + t;
  const size_t n = static_cast<size_t>(std::abs(width));
  if (t.size() >= n) return t;
  const std::string blanks(n - t.size(), ' ');
  return width < 0 ? t + blanks : blanks + t;
}

std::string pad_text(const std::string& text, int width, const std::string& pad) {
  if (width == 0) {
    size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    size_t b = text.find_last_not_of(' ');
    return text.substr(a, b - a + 1);
  }
  const size_t n = static_cast<size_t>(std::abs(width));
  if (text.size() >= n) return text.substr(0, n);
  const std::string p = repeat_text(pad, static_cast<int>(n - text.size()));
  return width < 0 ? text + p : p + text;
}

double max_of(int count, const std::vector<double>& values) {
  // A `count` beyond the vector is limited by its size in the loop below.
  if (values.empty()) return 0;
  double m = values[0];
  for (int i = 1; i < count && static_cast<size_t>(i) < values.size(); ++i)
    if (values[static_cast<size_t>(i)] > m) m = values[static_cast<size_t>(i)];
  return m;
}

}  // namespace library
