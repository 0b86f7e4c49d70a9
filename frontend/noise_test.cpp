// The noise test: three seconds of streamed raw samples of one or two
// channels, their statistics in a report box and one line per channel in the
// noise report file. The loop is paused and the channel filters set to a
// fixed index for the test; both are restored at the end.

#include "frontend/noise_test.h"

#include <QApplication>
#include <cmath>

#include "frontend/frm_ostrel.h"
#include "library/files.h"
#include "library/folders.h"
#include "library/gib.h"
#include "library/hexstr.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "link/modelzelm.h"
#include "link/technician.h"

namespace ostrel {

namespace {

constexpr float kTimeOut = 0.2f;
constexpr float kStreamTimeOut = 0.01f;
constexpr double kCollectMs = 3000;
constexpr double kLastStreamVersion = 7.3;  // versions above stream raw data with "XP"
// Lines read at most while the stream is brought to an end after the test.
constexpr int kDrainLines = 100;

std::vector<std::string> split_at(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

std::optional<double> number_of(const std::string& text) {
  std::optional<double> n = library::parse_number(text);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return n;
}

// One sampled channel of a run.
struct noise_channel {
  double positive_scale = 0;
  double negative_scale = 0;
  std::string saved_filter;
};

}  // namespace

int noise_channel_count(const std::string& identity) { return identity.size() >= 8 && identity[7] == '0' ? 1 : 2; }

std::string noise_stream_command(const std::string& identity, int16_t kind) {
  bool newer = false;
  if (size_t v = identity.find(" v"); v != std::string::npos) {
    std::optional<double> version = number_of(identity.substr(v + 2));
    newer = version && *version > kLastStreamVersion;
  }
  const bool raw_stream = newer && identity.compare(0, 7, "Model Z") == 0 && kind == 0;
  return std::string(raw_stream ? "XP" : "XC") + std::to_string(2 - noise_channel_count(identity));
}

std::optional<double> stream_sample(const std::string& field) {
  if (!library::is_hex_text(field) || field.size() > 4) return std::nullopt;
  return static_cast<double>(library::hex_to_int(field));
}

void add_stream_text(const std::string& text, std::vector<zlink::stats_record>& records) {
  std::string normal = text;
  for (char& c : normal)
    if (c == '\n') c = '\r';
  for (const std::string& line : split_at(normal, '\r')) {
    if (line.empty() && normal.size() > line.size()) continue;  // between CR and LF
    const std::vector<std::string> fields = split_at(line, ',');
    if (fields.size() != records.size()) {
      library::debug_trace("OOPS:" + line, false);
      continue;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
      if (std::optional<double> sample = stream_sample(fields[i]))
        zlink::stats_add(records[i], *sample);
      else
        library::debug_trace("OpoS:" + line, false);
    }
  }
}

std::string noise_footer(const std::string& stream_command) {
  const std::string extra = stream_command == "XP0" ? " Cal-Zero Offset, Tare, and" : "";
  return "\r\n*****" + extra + " Filter ignored *****\r\n";
}

double percent_factor(double scale, const std::string& full_scale_reply) {
  std::optional<double> fs = number_of(full_scale_reply);
  if (!fs || *fs == 0) return 0;
  return scale * 100 / *fs;
}

double noise_scale(double mean, double positive_scale, double negative_scale) {
  return mean < 0 ? negative_scale : positive_scale;
}

bool restorable_filter(const std::string& reply) { return reply.size() == 2 && library::is_hex_text(reply); }

void frm_ostrel::run_noise_test(int16_t kind) {
  set_polling(polling_pause);
  set_test_mode(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string identity = zlink::query("VR", kTimeOut);
  const int count = noise_channel_count(identity);
  const std::string command = noise_stream_command(identity, kind);

  std::vector<zlink::stats_record> records(static_cast<size_t>(count), zlink::stats_new());
  std::vector<noise_channel> sampled(static_cast<size_t>(count));
  for (int n = 1; n <= count; ++n) {
    noise_channel& c = sampled[static_cast<size_t>(n - 1)];
    const std::vector<std::string> scales = split_at(zlink::query("SC" + std::to_string(n), kTimeOut), ',');
    if (scales.size() == 2) {
      c.positive_scale = number_of(scales[0]).value_or(0);
      c.negative_scale = number_of(scales[1]).value_or(0);
    }
    c.saved_filter = zlink::query("FL" + std::to_string(n), kTimeOut);
    // Only a filter that was read can be put back afterwards.
    if (restorable_filter(c.saved_filter)) zlink::send_expect_ok("FL" + std::to_string(n) + "0A", kTimeOut);
  }
  library::show_message_box("Please wait -- Collecting Data...", "", 0x4000000, "", "Courier New", 4.0, 8, 36);

  // Pipelined: the next request goes out before the line read is examined.
  const double deadline = library::clock_ms() + kCollectMs;
  zlink::send_no_reply(command);
  do {
    const std::string line = zlink::read_reply(kStreamTimeOut);
    zlink::send_no_reply(command);
    add_stream_text(line, records);
  } while (library::clock_ms() < deadline);
  zlink::read_reply(kStreamTimeOut);
  // An instrument that streams until its next command sends on: a last
  // identity request ends the stream, and what came before its reply is
  // dropped, so the filter restores below take their own replies.
  zlink::send_no_reply("VR");
  for (int i = 0; i < kDrainLines; ++i) {
    const std::string line = zlink::read_reply(kStreamTimeOut);
    if (line.rfind("!", 0) == 0 || line.find(identity) != std::string::npos) break;
  }
  library::close_message_box();
  zlink::set_show_uncertainty(zlink::tech_bit1());

  std::string report;
  for (int n = 1; n <= count; ++n) {
    const std::string digit = std::to_string(n);
    const noise_channel& c = sampled[static_cast<size_t>(n - 1)];
    const zlink::stats_record& r = records[static_cast<size_t>(n - 1)];
    if (restorable_filter(c.saved_filter)) zlink::send_expect_ok("FL" + digit + c.saved_filter, kTimeOut);
    std::string block = "Channel " + digit + ":\r\n";
    const double scale = noise_scale(zlink::stats_mean(r), c.positive_scale, c.negative_scale);
    const double percent = percent_factor(scale, zlink::query("FS" + digit, kTimeOut));
    std::string units;
    if (kind == 0) {
      units = "Raw A/D";
      const std::string unit_name = zlink::query("UN" + digit, kTimeOut);
      block +=
          zlink::noise_report_text(r, {{{"Raw A/D", 1, 0}, {unit_name, scale, 0}, {"% FS", percent, 0}, {"", 0, 0}}});
    } else {
      units = zlink::query("UN" + digit, kTimeOut);
      block += zlink::noise_report_text(r, {{{units, scale, 0}, {"% FS", percent, 0}, {"", 0, 0}, {"", 0, 0}}});
    }
    library::append_log(
        library::without_trailing_separators(library::writeable_dir("", "qel-noise")) + "/qel-noise-zelm.txt",
        zlink::stats_line(r, " ") + " " + units + " Zelm CH" + digit);
    report = block + report;
  }

  library::show_message_box(report + noise_footer(command), "OK", 0, "", "Courier New", 0, 8, 36);
  QApplication::restoreOverrideCursor();
  set_polling(polling_resume);
  refresh_channels();
  graph.reset_graph(true, true);
}

}  // namespace ostrel
