/*
 * Fills one channel's column of calibration cells on the sheet. A module code and the firmware
 * select a column description, whose entries say which title stands in which row and where its
 * value comes from. fill_cal_cells and fill_cal_flags write the rows fed by one source each, so
 * they can run in either order as values come in. finish_cal_column comes last, because it reads a
 * caption they wrote to decide how many rows to show. All three need the same module and firmware
 * for a channel, or their rows will not match.
 */
#include "cfglist/cal_cells.h"

#include <vector>

#include "cfglist/value_tables.h"
#include "library/hexstr.h"
#include "link/command_set.h"
#include "link/numeric.h"

namespace cfglist {

namespace {

namespace cf = zlink::cal_flags;
namespace mc = zlink::module_code;

// What a cell fed by the "CF" word shows.
enum class Flag {
  none,
  amplifier_cal_type,
  ruxe_range,
  excitation,
  lvdt_cal_type,
  fomy_input,
  fomy_polarity,
  fomy_filter,
  fomy_lowest,
  wepi_count_mode,
  wepi_edge_or_direction,
  wepi_reset_arm,
  wepi_reset_signal,
  wepi_reset_mode,
  calculation,
};

// One row of a column; its place in the list is its row on the sheet. flag matters only where the
// source is the flags word.
struct CalCell {
  const char* title;
  CalSource source;
  Flag flag = Flag::none;
};
using Column = std::vector<CalCell>;

// The order matters here: finish_cal_column reads the type of calibration from row 0 and drops the
// last row, the minus value, when it does not apply.
const Column kAmplifier = {{"Type of CAL", CalSource::flags, Flag::amplifier_cal_type},
                           {"Full Scale", CalSource::full_scale},
                           {"Zero Value", CalSource::constant_b},
                           {"+CAL or +Load Value", CalSource::constant_a},
                           {"-CAL or -Load Value", CalSource::constant_c}};
const Column kRuxe = {{"Input Range", CalSource::flags, Flag::ruxe_range}, {"Full Scale", CalSource::full_scale}};
const Column kSopt = {{"EXC Freq.", CalSource::flags, Flag::excitation},
                      {"Type of Cal", CalSource::flags, Flag::lvdt_cal_type},
                      {"Full Scale", CalSource::full_scale},
                      {"Zero Point", CalSource::constant_b},
                      {"+CAL Point", CalSource::constant_a},
                      {"-CAL Point", CalSource::constant_c}};
const Column kFomy = {{"Full Scale", CalSource::full_scale},
                      {"Xdcr Freq.", CalSource::constant_a},
                      {"Xdcr Value", CalSource::constant_b},
                      {"Input Type", CalSource::flags, Flag::fomy_input},
                      {"Polarity", CalSource::flags, Flag::fomy_polarity},
                      {"Input Filter", CalSource::flags, Flag::fomy_filter},
                      {"Lowest Frequency", CalSource::flags, Flag::fomy_lowest}};
// Firmware below 3.9 has no transducer value.
const Column kFomyOld = {{"Full Scale", CalSource::full_scale},
                         {"FS Frequency", CalSource::constant_a},
                         {"Input Type", CalSource::flags, Flag::fomy_input},
                         {"Polarity", CalSource::flags, Flag::fomy_polarity},
                         {"Input Filter", CalSource::flags, Flag::fomy_filter},
                         {"Lowest Frequency", CalSource::flags, Flag::fomy_lowest}};
const Column kWepi = {{"Full Scale", CalSource::full_scale},
                      {"Xdcr Pulses", CalSource::constant_a},
                      {"Xdcr Value", CalSource::constant_b},
                      {"Count Mode", CalSource::flags, Flag::wepi_count_mode},
                      {"+ Direction", CalSource::flags, Flag::wepi_edge_or_direction},
                      {"ResetArm Sig", CalSource::flags, Flag::wepi_reset_arm},
                      {"Reset Signal", CalSource::flags, Flag::wepi_reset_signal},
                      {"Reset Mode", CalSource::flags, Flag::wepi_reset_mode}};
// Two kinds of conversion meet in this column: the calculation is a field of the flags word, and
// the RPN string is a record sent as hex digits.
const Column kCalc = {{"Full Scale", CalSource::full_scale}, {"Calculation", CalSource::flags, Flag::calculation},
                      {"Constant A", CalSource::constant_a}, {"Constant B", CalSource::constant_b},
                      {"Constant C", CalSource::constant_c}, {"RPN String", CalSource::record}};
// Stands for a module without calibration cells, so that callers can loop over it without a
// special case.
const Column kNoColumn = {};

bool is_ac_strain(std::string_view m) { return m == mc::kPexo || m == mc::kPext; }
bool is_voltage(std::string_view m) { return m == mc::kRomb || m == mc::kRomk; }
bool is_dc_strain(std::string_view m) { return m == mc::kRonk || m == mc::kRont; }
bool is_amplifier(std::string_view m) { return is_ac_strain(m) || is_voltage(m) || is_dc_strain(m); }

// Decides between the two frequency columns. They differ in length, so from the third row on the
// same row number means a different cell in each.
bool fomy_layout(const Firmware& firmware) { return firmware.value() >= zlink::gate::frequency_fixup; }

// Returns a reference to one of the constant columns. An unknown module gets the empty one: the
// fill functions then write nothing and finish_cal_column hides every row.
const Column& column_of(std::string_view module, const Firmware& firmware) {
  if (is_amplifier(module)) return kAmplifier;
  if (module == mc::kRuxe) return kRuxe;
  if (module == mc::kSopt) return kSopt;
  if (module == mc::kFomy) return fomy_layout(firmware) ? kFomy : kFomyOld;
  if (module == mc::kWepi) return kWepi;
  if (module == mc::kCalc) return kCalc;
  return kNoColumn;
}

// DC strain is the fallback, not a test; the function is reached only from cells of the amplifier
// column, where no fourth kind occurs.
ValueTable amplifier_table(std::string_view module) {
  if (is_ac_strain(module)) return table::kCalTypeAcStrain;
  if (is_voltage(module)) return table::kCalTypeVoltage;
  return table::kCalTypeDcStrain;
}

// Writes captions only; whether the cell is seen is settled in finish_cal_column. The added space
// keeps the title off the value beside it.
void set_cal_cell(ConfigSheet& sheet, int channel, int k, const std::string& title, const std::string& value) {
  sheet.cal_t(channel, k).caption = title + " ";
  sheet.cal_v(channel, k).caption = value;
}

struct Shown {
  std::string title;
  std::string value;
};

// Picks the cell's field out of the flags word w and looks its text up in the table for that
// field. The title is returned too, since one cell changes its title with the word. Some masks
// come from the firmware, because their place in the word depends on it; the others are fixed.
Shown flag_cell(const CalCell& cell, std::string_view module, int32_t w, const Firmware& firmware) {
  using zlink::field_get;
  const auto& masks = firmware.masks;
  switch (cell.flag) {
    case Flag::amplifier_cal_type:
      // The same index serves three tables; the module decides which of them gives the text.
      return {cell.title, table_text(amplifier_table(module), cal_type_index(w, masks))};
    case Flag::ruxe_range:
      return {cell.title, table_text(table::kRuxeRange, field_get(w, field::kRuxeRange))};
    case Flag::excitation:
      // Before any identity line there is no excitation field to read.
      if (masks.excitation == 0) return {cell.title, ""};
      return {cell.title, table_text(table::kExcitation, field_get(w, masks.excitation))};
    case Flag::lvdt_cal_type:
      return {cell.title, table_text(table::kCalTypeLvdt, cal_type_index(w, masks))};
    case Flag::fomy_input:
      return {cell.title, table_text(table::kFomyInput, field_get(w, cf::kFomyInputType))};
    case Flag::fomy_polarity:
      return {cell.title, table_text(table::kFomyPolarity, field_get(w, cf::kFomyInverted))};
    case Flag::fomy_filter:
      return {cell.title, table_text(table::kFomyFilter, field_get(w, cf::kFomyFiltered))};
    case Flag::fomy_lowest:
      return {cell.title, table_text(table::kFomyLowest, field_get(w, cf::kFomyLowest))};
    case Flag::wepi_count_mode:
      return {cell.title, table_text(table::kWepiCountMode, field_get(w, cf::kWepiCountMode))};
    case Flag::wepi_edge_or_direction: {
      // Counting events on signal A has an edge; the quadrature modes a direction.
      constexpr int32_t kEventMode = 3;
      // In mode 3 this row reads "Count Edge" and takes the edge field; in the other modes it
      // reads "+ Direction" and takes the direction field. The title in the column description is
      // not used for this row.
      if (field_get(w, cf::kWepiCountMode) == kEventMode)
        return {"Count Edge", table_text(table::kWepiCountEdge, field_get(w, cf::kWepiCountEdge))};
      return {"+ Direction", table_text(table::kWepiDirection, field_get(w, cf::kWepiDirection))};
    }
    case Flag::wepi_reset_arm:
      return {cell.title, table_text(table::kWepiResetArm, field_get(w, cf::kWepiResetArm))};
    case Flag::wepi_reset_signal:
      return {cell.title, table_text(table::kWepiResetSignal, field_get(w, cf::kWepiResetSignal))};
    case Flag::wepi_reset_mode:
      return {cell.title, table_text(table::kWepiResetMode, field_get(w, cf::kWepiResetPosition))};
    case Flag::calculation:
      return {cell.title, table_text(table::kCalculation, field_get(w, field::kCalculation))};
    // A flags cell without a flag would keep its title and show an empty value.
    case Flag::none:
      break;
  }
  return {cell.title, ""};
}

}  // namespace

// Packs three fields into one table index: positive-only weighs 1, load 2 and mV/V 4. Fields of 1
// for load, 1 for positive-only and 0 for mV/V give 2 + 1 + 0 = 3; mV/V alone gives 4. The
// calibration type tables have to be in this order.
int cal_type_index(int32_t word, const zlink::cal_flags::AmplifierLayout& masks) {
  using zlink::field_get;
  return field_get(word, masks.load) * 2 + field_get(word, masks.positive_only) + field_get(word, masks.mv_per_v) * 4;
}

// Writes the value into each row of the column fed by this source and leaves the others alone. A
// source the module does not use changes nothing, so the caller need not know which constants a
// module has.
void fill_cal_cells(ConfigSheet& sheet, int channel, std::string_view module, CalSource source,
                    const std::string& value, const Firmware& firmware) {
  const Column& column = column_of(module, firmware);
  for (size_t k = 0; k < column.size(); ++k) {
    if (column[k].source != source) continue;
    // Only a record is decoded from hex to text; other values are shown as they were passed in.
    std::string shown = source == CalSource::record ? library::hex_to_ascii(value, false) : value;
    set_cal_cell(sheet, channel, static_cast<int>(k), column[k].title, shown);
  }
}

// One flags word feeds several rows, so they are all rewritten from it together. Rows with another
// source keep their captions.
void fill_cal_flags(ConfigSheet& sheet, int channel, std::string_view module, int32_t word, const Firmware& firmware) {
  const Column& column = column_of(module, firmware);
  for (size_t k = 0; k < column.size(); ++k) {
    if (column[k].source != CalSource::flags) continue;
    Shown s = flag_cell(column[k], module, word, firmware);
    set_cal_cell(sheet, channel, static_cast<int>(k), s.title, s.value);
  }
}

// Sets the header, the visible rows and the divider. For an amplifier fill_cal_flags must have run
// before: the test below searches the text in row 0, and an old caption there would give the wrong
// row count. With "Positive" in it, the five amplifier rows become four and "-CAL or -Load Value"
// is hidden.
void finish_cal_column(ConfigSheet& sheet, int channel, std::string_view module, const Firmware& firmware) {
  int rows = static_cast<int>(column_of(module, firmware).size());
  // An amplifier calibrated in the positive direction only has no minus value.
  if (is_amplifier(module) && sheet.cal_v(channel, 0).caption.find("Positive") != std::string::npos) --rows;
  // Channels count from 1, the header and divider arrays from 0.
  sheet.cal_header[static_cast<size_t>(channel - 1)] =
      "Channel " + std::to_string(channel) + " - " + std::string(module);
  // Runs over all the cells a channel has, not just this column's, so that rows left from a longer
  // column are hidden. Their captions stay in place.
  for (int k = 0; k < kCalCellsPerChannel; ++k) {
    sheet.cal_t(channel, k).visible = k < rows;
    sheet.cal_v(channel, k).visible = k < rows;
  }
  // The divider gets the same row count as the cells, and its last value is false for a column
  // without rows.
  sheet.cal_divider[static_cast<size_t>(channel - 1)] = {true, rows, rows > 0};
}

}  // namespace cfglist
