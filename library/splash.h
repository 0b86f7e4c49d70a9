#pragma once
// The splash screen a program shows at start: its name, version,
// description and copyright, an optional device picture and logo. It closes
// by itself after the display time, or at once on Space or Esc.

#include <cstdint>
#include <string>

namespace library {

// Shows the splash modally and returns when it has closed. Nothing happens
// when the command line holds "-nologo" anywhere (case-sensitive). A display
// time of 0 takes the shared setting "Display-Time-ms" (default "3000",
// stored when absent; at most 10000; a text that is not a number or is
// negative shows nothing); any other time is used as given.
void show_splash(const std::string& program_name, const std::string& description, const std::string& device_picture,
                 const std::string& logo_picture, int32_t display_time_ms);

// What the window shows, as the last show_splash kept it.
const std::string& splash_program_name();
int32_t splash_display_time();
const std::string& splash_description();
const std::string& splash_device_picture();
const std::string& splash_logo_picture();
const std::string& splash_app_path();

}  // namespace library
