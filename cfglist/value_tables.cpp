/*
 * Turns field values into the sheet's texts by bounds-checked table lookup, with two module
 * exceptions for one filter code.
 */
#include "cfglist/value_tables.h"

#include "link/words.h"

namespace cfglist {

namespace {
constexpr std::array<const char*, 11> kFilters = {"0.1Hz", "0.2Hz", "0.5Hz", "1Hz",   "2Hz",  "5Hz",
                                                  "10Hz",  "20Hz",  "50Hz",  "100Hz", "200Hz"};
constexpr int32_t kWidestFilter = 10;
}  // namespace

std::string table_text(ValueTable table, int32_t value) {
  if (value < 0 || static_cast<size_t>(value) >= table.size()) return "";
  return table[static_cast<size_t>(value)];
}

std::string filter_text(std::string_view module, int32_t code) {
  // Both module exceptions come before the lookup, which would give "200Hz" for code 10.
  if (code == kWidestFilter && module == zlink::module_code::kFomy) return "NONE";
  if (code == kWidestFilter && module == zlink::module_code::kRont) return "1000Hz";
  return table_text(kFilters, code);
}

}  // namespace cfglist
