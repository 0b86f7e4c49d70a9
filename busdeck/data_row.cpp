/*
 * The text starts as the time alone; later fields bring their own commas.
 */
#include "busdeck/data_row.h"

#include "busdeck/poll_cycle.h"

namespace busdeck {

data_row::data_row(double elapsed_ms) : text_(row_time_text(elapsed_ms)) {}

}  // namespace busdeck
