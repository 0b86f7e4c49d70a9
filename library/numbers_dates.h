#pragma once
// Time stamps, a millisecond clock that never wraps, pausing while the
// windows stay alive, and numbers written into fixed-width columns.

#include <cstdint>
#include <string>
#include <vector>

class QDateTime;

namespace library {

// "yyyy-MM-dd" & separator & "hh:mm:ss" (24-hour clock).
std::string date_time_text(const QDateTime& when, const std::string& separator);
// Seven characters: the year in two radix-64 digits, then month, day, hour,
// minute and second in one each (2026-12-16 15:29:42 gives "vGcgftG").
std::string compact_time_stamp(const QDateTime& when);

// Milliseconds of the platform's 32-bit millisecond clock, its wraps counted.
double clock_ms();
// Serves the window system once, then sleeps `ms` (not when negative).
void pause_ms(int32_t ms);

// Fixed-point text of the value in a column of |width|, padded with `pad`
// (behind the text for a negative width, else in front, after any sign
// unless the pad is a single blank). A decimals code of -1 means 2; below -1
// it becomes width - 1, written back into `decimals`.
std::string format_real(double value, int32_t width, int32_t& decimals, bool plus, const std::string& pad);
std::string format_real(double value, int32_t width, const int32_t& decimals, bool plus, const std::string& pad);
// Decimal text padded with blanks to |width| (behind for a negative width), never cut.
std::string format_int(int32_t value, int width, bool plus);
// Width 0 trims blanks at both ends; else pads (behind for negative width) or cuts.
std::string pad_text(const std::string& text, int width, const std::string& pad);
// The largest of the first `count` values (element 0 when count <= 1).
double max_of(int count, const std::vector<double>& values);

}  // namespace library
