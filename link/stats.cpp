/*
 * Keeps running statistics without storing the samples, and turns them into report text. A record
 * starts empty or from known figures, stats_add folds in samples, and the derived figures are
 * worked out from the record whenever asked for. The report passes each figure through four
 * scalings, one column each. Besides returning its text, the report sets the clipboard, and its
 * rows depend on one flag shared by all records.
 */
#include "link/stats.h"

#include <cmath>
#include <cstdlib>

#include "library/numbers_dates.h"
#include "library/text_values.h"
#include "link/numeric.h"
#include "platform/boxes.h"

namespace zlink {

namespace {

// Besides adding the uncertainty rows, this keeps the "Ratios" title in the header when there is
// only one sample.
bool uncertainty_rows = false;

// Names of a first scaling that holds raw values: the clipboard then takes
// the mean in the second scaling instead.
const char* const raw_unit_names = "A/D,Count,Counts,Raw,Hz,RRC";
// The row labels, and the count with its colon, are also 11 characters wide, so titles stand over
// their cells.
constexpr int kCell = 11;
const char* const kCrLf = "\r\n";

std::string fixed(double value, int width, int decimals) {
  return library::format_real(value, width, decimals, false, " ");
}

std::string title(const scaling& s) {
  std::string name = s.offset != 0 ? "d" + s.name : s.name;
  return library::pad_text(name, kCell, " ");
}

std::string report_cell(double value, double factor, double offset, int decimals) {
  // A left-out column yields no padding either, so later cells move left; header skips the titles
  // of such later columns to match.
  if (factor == 0) return "";
  return fixed((value - offset) * factor, kCell, decimals);
}

// The four cells of one row; the third scaling is the reference resolution.
std::string report_row(double value, const scalings& s, bool with_offsets) {
  std::string row;
  for (const scaling& c : s)
    row += report_cell(value, c.factor, with_offsets ? c.offset : 0, report_decimals(c.factor, s[2].factor));
  return row;
}

// A row of differences: no offsets.
std::string report_row_plain(double value, const scalings& s) { return report_row(value, s, false); }

std::string header(const stats_record& r, const scalings& s) {
  std::string h = library::format_int(static_cast<int32_t>(r.count), 10, false) + ":" + title(s[0]);
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i].factor != 0) h += title(s[i]);
  if (r.count > 1 || uncertainty_rows) h += library::pad_text("Ratios", kCell, " ");
  return h;
}

void copy_mean_to_clipboard(const stats_record& r, const scalings& s) {
  bool raw = !library::find_in_list(s[0].name, ",", raw_unit_names).empty();
  const scaling& c = raw ? s[1] : s[0];
  std::string text = report_cell(r.mean, c.factor, c.offset, report_decimals(c.factor, s[1].factor));
  platform::set_clipboard_text(library::pad_text(text, 0, " "));
}

}  // namespace

stats_record stats_new() { return stats_record{}; }

stats_record stats_make(double count, double mean, double variance, double minimum, double maximum) {
  // Undoes the division in stats_stddev: count 5 and variance 4 give a sum of 16, and later
  // sqrt(16 / 4) = 2.
  return stats_record{count, mean, minimum, maximum, (std::fabs(count) - 1) * variance};
}

double stats_add(stats_record& r, double x) {
  // Must be read before the count changes; it makes the first sample replace the placeholder
  // limits 1 and 0 instead of being compared with them.
  bool was_empty = r.count == 0 || r.maximum < r.minimum;
  double diff = x - r.mean;
  r.count += 1;
  r.mean += diff / r.count;
  // Uses the old and the new mean together, which keeps the sum exact without the earlier samples.
  // Samples 2 and 4: the second has diff 2 and moves the mean to 3, so the sum grows by 2 * 1 = 2.
  r.sum_sq += diff * (x - r.mean);
  if (was_empty) {
    r.minimum = r.maximum = x;
  } else {
    if (x < r.minimum) r.minimum = x;
    if (x > r.maximum) r.maximum = x;
  }
  return diff;
}

double stats_count(const stats_record& r) { return r.count; }
double stats_mean(const stats_record& r) { return r.mean; }
double stats_min(const stats_record& r) { return r.minimum; }
double stats_max(const stats_record& r) { return r.maximum; }
double stats_spread(const stats_record& r) { return r.maximum - r.minimum; }

double stats_stddev(const stats_record& r) {
  double n = std::fabs(r.count);
  // One sample has no spread to estimate, and this also keeps n - 1 from being zero below.
  if (n <= 1 || r.sum_sq < 0) return 0;
  return std::sqrt(r.sum_sq / (n - 1));
}

double stats_range_ratio(const stats_record& r) {
  return safe_divide(stats_spread(r), expected_range(r.count, stats_stddev(r)), 0);
}

void set_show_uncertainty(bool on) { uncertainty_rows = on; }
bool show_uncertainty() { return uncertainty_rows; }

int report_decimals(double factor, double reference) {
  if (factor == 0 || reference == 0) return 4;
  // Equal factors give 4 decimals, and each tenfold larger factor takes one away: a ratio of 1000
  // gives 4 - ceil(2.7) = 1. The 0.3 puts the step near a ratio of 2 instead of 1.
  double d = 4 - int_ceiling(log10_real(std::fabs(factor / reference)) - 0.3);
  if (d < 0) return 0;
  if (d > 9) return 9;
  return static_cast<int>(d);
}

std::string noise_report_text(const stats_record& r, const scalings& s) {
  const double n = r.count;
  const double sd = stats_stddev(r);
  std::string text = header(r, s);
  text += kCrLf;
  text += "      MEAN:" + report_row(r.mean, s, true);
  copy_mean_to_clipboard(r, s);
  if (n > 1) {
    double munc = 2 * sd * std::sqrt(1 / (n - 1));
    if (uncertainty_rows) text += std::string(kCrLf) + " MUnc(k=2):" + report_row_plain(munc, s);
    // The mean line has no line end yet, so this ratio closes the uncertainty row when that is
    // shown and the mean row otherwise. A scaled uncertainty of 0.03 gives 3333.3, printed as
    // 3330.
    if (munc != 0 && s[2].factor != 0) text += fixed(round_significant(100 / (munc * s[2].factor), 3), kCell, 0);
  }
  text += std::string(kCrLf) + "    STDDEV:" + report_row_plain(sd, s) + kCrLf;
  if (uncertainty_rows && n > 1) {
    double z = normal_quantile(0.975);
    // With n = 51 the inner root is 0.2, so the factor is sqrt(1 + 1.96 * 0.2) - 1, about 18% of
    // the standard deviation.
    double sunc = (std::sqrt(1 + z * std::sqrt(2 / (n - 1))) - 1) * sd;
    text += " SUnc(k=2):" + report_row_plain(sunc, s) + kCrLf;
  }
  if (n > 1) {
    text += "    SPREAD:" + report_row_plain(stats_spread(r), s);
    if (sd != 0) text += fixed(stats_range_ratio(r), kCell, 3);
    text += kCrLf;
  }
  return text;
}

std::string stats_line(const stats_record& r, const std::string& separator) {
  std::string line = fixed(r.count, 10, 0);
  for (double v : {r.mean, stats_stddev(r), r.maximum, r.minimum, stats_range_ratio(r)})
    line += separator + fixed(v, 12, -2);
  return line;
}

}  // namespace zlink
