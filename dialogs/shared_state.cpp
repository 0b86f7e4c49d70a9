/*
 * Gives the shared variables their single definitions and their values at program start.
 */
#include "dialogs/shared_state.h"

namespace dialogs {

int next_channel_requested = 0;
bool analog_adjust_pending = false;
bool config_modified = false;
std::string current_config_file;
bool skip_calibration_prompt = false;

}  // namespace dialogs
