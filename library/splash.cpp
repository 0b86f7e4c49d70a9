/*
 * Keeps the texts, pictures and display time of a splash in file-level variables, then opens the
 * window modally. The getters expose these variables, so they must be filled before the window is
 * created. They keep their values after it closes, until a later call replaces them.
 */
#include "library/splash.h"

#include <cmath>
#include <optional>

#include "library/frm_splash.h"
#include "library/number_text.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "platform/process.h"

namespace library {

namespace {
std::string program_name_text, description_text, device_text, logo_text, app_path_text;
int32_t display_time = 0;

// The stored display time: 0 for a text that is no number or is negative,
// at most 10 s, else the whole number nearest (halves to even).
int32_t stored_display_time(const std::string& text) {
  // For example "2500.5" gives 2500, "12000" gives 10000 and "-5" gives 0.
  std::optional<double> ms = parse_number(text);
  if (!ms || *ms < 0) return 0;
  if (*ms > 10000) return 10000;
  return static_cast<int32_t>(std::nearbyint(*ms));
}
}  // namespace

const std::string& splash_program_name() { return program_name_text; }
int32_t splash_display_time() { return display_time; }
const std::string& splash_description() { return description_text; }
const std::string& splash_device_picture() { return device_text; }
const std::string& splash_logo_picture() { return logo_text; }
const std::string& splash_app_path() { return app_path_text; }

void show_splash(const std::string& program_name, const std::string& description, const std::string& device_picture,
                 const std::string& logo_picture, int32_t display_time_ms) {
  // This leaves before anything is assigned, so the getters go on returning what they held before.
  if (command_line().find("-nologo") != std::string::npos) return;
  app_path_text = platform::program_folder();
  device_text = device_picture;
  logo_text = logo_picture;
  program_name_text = program_name;
  description_text = description;
  // Read even when the caller gives a time, so the shared setting is created in either case. The
  // 10000 limit applies to the setting only.
  std::string stored = get_setting_or_store_default("QEL-Shared", "Splash", "Display-Time-ms", "3000", false);
  display_time = display_time_ms == 0 ? stored_display_time(stored) : display_time_ms;
  // A negative time from the caller also ends here, after the getters' values have been replaced.
  if (display_time <= 0) return;
  frm_splash splash;
  splash.show_modal();
}

}  // namespace library
