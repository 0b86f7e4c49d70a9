#include "busdeck/busdeck_bas.h"

#include "busdeck/channel_table.h"

namespace busdeck {

void fix_equal_limits(bus_channel& row) {
  if (row.upper == row.lower) row.upper = row.lower + 1;
}

void fix_equal_limits(int16_t row) {
  auto& table = channel_table();
  if (row >= 0 && static_cast<size_t>(row) < table.size()) fix_equal_limits(table[static_cast<size_t>(row)]);
}

}  // namespace busdeck
