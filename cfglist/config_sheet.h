#pragma once
// The configuration sheet as data, and the decoding of a configuration file
// into it. The window frm_cfglist_init only shows what this model holds:
// every cell's caption and visibility, the calibration headers and dividers,
// the version label and the "No Logic I/O Active" note.
//
// A decoding starts from the sheet the previous one left: it empties every
// value and calibration title and shows the channel cells again, while the
// calibration headers, the visibility of calibration cells and system rows,
// the dividers, the firmware version with its masks and the pattern count
// change only where the new file's lines and its end set them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/words.h"

namespace cfglist {

inline constexpr int kChannels = 3;
inline constexpr int kChannelRows = 16;
inline constexpr int kSystemRows = 16;
inline constexpr int kCalCellsPerChannel = 9;

namespace chn_row {
enum : int {
  filter = 0,
  lo_limit,
  lo_hysteresis,
  lo_latch,
  hi_limit,
  hi_hysteresis,
  hi_latch,
  limit_mode,
  limit_type,
  limit_alarm,
  units,
  resolution,
  tare_key,
  reset_key,
  max_min_type,
  counter_reset_key,
};
}  // namespace chn_row

namespace sys_row {
enum : int {
  contrast = 0,
  backlight,
  check_limits,
  do_max_mins,
  power_up,
  power_up_view,
  power_up_chan,
  power_up_type,
  state_machine,
  line_end,
  ana1,
  ana2,
  unused,
  baud,
  parity,
  unit_id,
};
}  // namespace sys_row

// Row titles without their trailing blank.
extern const std::array<const char*, kChannelRows> kChannelRowTitles;
extern const std::array<const char*, kSystemRows> kSystemRowTitles;

struct Cell {
  std::string caption;
  bool visible = true;
};

// The divider left of a calibration column: it stands on the system divider
// until a decoding places it beside its column, `rows` cells long.
struct Divider {
  bool beside_column = false;
  int rows = 0;
  bool visible = true;
};

struct ConfigSheet {
  std::array<Cell, kChannelRows> chn_title;
  std::array<Cell, kChannelRows * kChannels> chn_value;  // row x 3 + channel - 1
  std::array<Cell, kSystemRows> sys_title;
  std::array<Cell, kSystemRows> sys_value;
  std::array<Cell, kCalCellsPerChannel * kChannels> cal_title;  // (channel - 1) x 9 + k
  std::array<Cell, kCalCellsPerChannel * kChannels> cal_value;
  std::array<std::string, kChannels> cal_header;
  std::array<Divider, kChannels> cal_divider;
  std::string version;  // lb_version
  bool default_io_visible = false;

  // The sheet as the window builds it: every title, empty values, system
  // rows 9 and 12 hidden, no calibration cells.
  static ConfigSheet loaded();

  Cell& chn(int row, int channel) { return chn_value[static_cast<size_t>(row * kChannels + channel - 1)]; }
  const Cell& chn(int row, int channel) const { return chn_value[static_cast<size_t>(row * kChannels + channel - 1)]; }
  Cell& cal_t(int channel, int k) { return cal_title[static_cast<size_t>((channel - 1) * kCalCellsPerChannel + k)]; }
  Cell& cal_v(int channel, int k) { return cal_value[static_cast<size_t>((channel - 1) * kCalCellsPerChannel + k)]; }
  const Cell& cal_t(int channel, int k) const {
    return cal_title[static_cast<size_t>((channel - 1) * kCalCellsPerChannel + k)];
  }
  const Cell& cal_v(int channel, int k) const {
    return cal_value[static_cast<size_t>((channel - 1) * kCalCellsPerChannel + k)];
  }
};

// What the identity line decides for the whole lister, kept until the next
// identity line that holds "Model".
struct Firmware {
  std::string version;  // the suite's version text of the identity, "" when refused
  zlink::cal_flags::AmplifierLayout masks{0, 0, 0, 0};
  double value() const;
};

// Lines that had no place on the sheet: how many, and the first of them.
struct PassedOver {
  int count = 0;
  int first_line = 0;  // from 1
  std::string first_text;
};

class ConfigDecoder {
 public:
  ConfigDecoder() : sheet_(ConfigSheet::loaded()) {}

  // Empties the values without a file (the choice was cancelled).
  void clear();
  // Decodes the lines of a file (without their line ends).
  PassedOver decode(const std::vector<std::string>& lines);

  const ConfigSheet& sheet() const { return sheet_; }
  const Firmware& firmware() const { return firmware_; }
  // 8 or 3 from the last identity; 0 before any.
  int pattern_count() const { return pattern_count_; }
  bool no_logic_io() const { return no_logic_io_; }

 private:
  bool line(const std::string& text);
  bool identity_line(const std::string& text);
  bool channel_line(const std::string& key, const std::string& text);
  bool system_line(const std::string& key, const std::string& text);
  void finish();

  ConfigSheet sheet_;
  Firmware firmware_;
  int pattern_count_ = 0;
  bool no_logic_io_ = true;
  // Values of one decoding.
  std::array<std::string, kChannels> modules_;
  std::array<float, kChannels> full_scale_{};
};

}  // namespace cfglist
