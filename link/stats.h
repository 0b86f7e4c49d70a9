#pragma once
// Running statistics of one series of numbers (count, mean, minimum, maximum
// and the sum of squared deviations, updated one sample at a time), and the
// two texts made from them: the noise report shown by the noise test and the
// one-line summary it appends to its report file.

#include <array>
#include <string>

namespace zlink {

// A record whose maximum is below its minimum is empty.
struct stats_record {
  double count = 0;
  double mean = 0;
  double minimum = 1;
  double maximum = 0;
  double sum_sq = 0;  // sum of (sample - mean)^2, kept by the running update
};

// One column of the noise report: a title, the factor from the recorded
// values to this scaling (0 leaves the column out) and an offset subtracted
// from the mean before scaling (non-zero puts "d" before the title).
struct scaling {
  std::string name;
  double factor = 0;
  double offset = 0;
};
using scalings = std::array<scaling, 4>;

stats_record stats_new();
stats_record stats_make(double count, double mean, double variance, double minimum, double maximum);
// Adds one sample; returns the sample minus the mean before the update.
double stats_add(stats_record& r, double sample);

double stats_count(const stats_record& r);
double stats_mean(const stats_record& r);
double stats_min(const stats_record& r);
double stats_max(const stats_record& r);
double stats_spread(const stats_record& r);
double stats_stddev(const stats_record& r);
// The spread divided by the spread expected of that many normal samples.
double stats_range_ratio(const stats_record& r);

// Whether the report includes the expanded uncertainties (off at start).
void set_show_uncertainty(bool on);
bool show_uncertainty();

// The multi-line report, ending with CR LF. Copies the mean in the most
// useful scaling to the clipboard.
std::string noise_report_text(const stats_record& r, const scalings& s);
// Count, mean, standard deviation, maximum, minimum and range ratio, joined
// by `separator`, in fixed-width columns.
std::string stats_line(const stats_record& r, const std::string& separator);

// The number of decimals of a scaling's cells against the reference factor.
int report_decimals(double factor, double reference);

}  // namespace zlink
