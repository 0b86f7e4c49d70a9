#pragma once
// What the main window shares with the channel dialogs that it opens: the
// dialogs report their outcome here and the main window acts on it when the
// dialog has closed. It lives with the dialogs, below the main window, so
// that the dialogs (and their tests) build without the main window.

#include <string>

namespace dialogs {

// 1 when a channel dialog's "&Next Channel" closed it: the Edit menu moves on
// to the next channel. The main window sets it to 0 before each dialog.
extern int next_channel_requested;
// A dialog's change needs the analog outputs readjusted ("RS").
extern bool analog_adjust_pending;
// The instrument's configuration changed since it was last loaded or saved.
extern bool config_modified;
// The configuration file last loaded or saved ("" for none).
extern std::string current_config_file;
// Set by the amplifier calibration dialog's hidden gesture: leaving it then
// skips the "not calibrated" question and the restore of the load-time values.
extern bool skip_calibration_prompt;
// The calibration dialog's own name for the same flag.
inline bool& skip_restore_prompt = skip_calibration_prompt;

}  // namespace dialogs
