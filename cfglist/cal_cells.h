#pragma once
// The calibration column of each channel: which line of the file fills
// which of its nine cells, by the channel's module type, and how the column
// is finished (header, shown cells, divider) at the end of the file.

#include <cstdint>
#include <string>
#include <string_view>

#include "cfglist/config_sheet.h"

namespace cfglist {

// The line a cell takes its value from.
enum class CalSource { full_scale, constant_a, constant_b, constant_c, flags, record };

// The calibration type index 0 to 7 of a "CF" word under the firmware's
// masks: 4 x mV/V + 2 x load + positive-only, a mask of 0 adding 0.
int cal_type_index(int32_t word, const zlink::cal_flags::AmplifierLayout& masks);

// The cells of `source` in the channel's column get their titles and the
// value text as it stands ("FS", "CC") or the string of a calculated
// channel's record ("@B"). Visibility is left alone.
void fill_cal_cells(ConfigSheet& sheet, int channel, std::string_view module, CalSource source,
                    const std::string& value, const Firmware& firmware);
// The cells decoded from a "CF" word.
void fill_cal_flags(ConfigSheet& sheet, int channel, std::string_view module, int32_t word, const Firmware& firmware);
// Header "Channel n - CODE", the first `rows` cells shown, the rest hidden,
// and the divider as long as the shown cells.
void finish_cal_column(ConfigSheet& sheet, int channel, std::string_view module, const Firmware& firmware);

}  // namespace cfglist
