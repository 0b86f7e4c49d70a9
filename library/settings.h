#pragma once
// Forgiving access to the per-user settings store: text values by
// application, section and key, and typed readers and writers that turn any
// stored text into a usable value.
//
// Rules every caller relies on:
//  - an empty application, section or key makes writes and deletes do
//    nothing and reads return the caller's default, without touching the store;
//  - Booleans are stored as "True" and "False", integers as decimal text,
//    Doubles with up to 15 significant digits, always with "." as the point;
//  - a typed reader returns its default unchanged when the stored text is not
//    a number; a missing value reads as the default's text (so it is clamped);
//  - numbers outside the range give the nearer bound; integers round half to
//    even; for integers a maximum below the minimum means the type's full
//    range, which is written back into the caller's variables; for Doubles a
//    minimum not below the maximum means no clamping;
//  - only the read-and-normalise forms (bool_setting, int_setting, ...) write
//    the value they return back to the store.
//
// The range arguments of the integer readers bind to variables (and then get
// the full range written back) or to plain values.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace library {

// A text that no setting ever holds: a read with it as default tells an
// absent value from a stored one.
const std::string& not_present_sentinel();

std::string get_setting(const std::string& app, const std::string& section, const std::string& key,
                        const std::string& fallback);
std::string save_setting(const std::string& app, const std::string& section, const std::string& key,
                         const std::string& text);
// Deletes a stored non-empty value; an absent or empty value is left alone.
void delete_setting(const std::string& app, const std::string& section, const std::string& key);
// The stored text; the default (stored first) when absent or when `force`.
std::string get_setting_or_store_default(const std::string& app, const std::string& section,
                                         const std::string& key, const std::string& fallback, bool force);

// A section's key/value pairs in the order first written; empty when missing.
std::vector<std::pair<std::string, std::string>> get_all_settings(const std::string& app, const std::string& section);
// Removes a whole section with all its values.
void delete_settings_section(const std::string& app, const std::string& section);

// Booleans.
bool save_bool_setting(const std::string& app, const std::string& section, const std::string& key, bool value);
bool get_bool_setting(const std::string& app, const std::string& section, const std::string& key, bool fallback);
bool bool_setting(const std::string& app, const std::string& section, const std::string& key, bool fallback);

// 16-bit integers.
int16_t save_int_setting(const std::string& app, const std::string& section, const std::string& key, int16_t value);
int16_t get_int_setting(const std::string& app, const std::string& section, const std::string& key,
                        int16_t fallback, int16_t& min, int16_t& max);
int16_t get_int_setting(const std::string& app, const std::string& section, const std::string& key,
                        int16_t fallback, const int16_t& min, const int16_t& max);
int16_t int_setting(const std::string& app, const std::string& section, const std::string& key, int16_t fallback,
                    int16_t& min, int16_t& max);
int16_t int_setting(const std::string& app, const std::string& section, const std::string& key, int16_t fallback,
                    const int16_t& min, const int16_t& max);

// Doubles.
double save_real_setting(const std::string& app, const std::string& section, const std::string& key, double value);
double get_real_setting(const std::string& app, const std::string& section, const std::string& key,
                        double fallback, double min, double max);
double real_setting(const std::string& app, const std::string& section, const std::string& key, double fallback,
                    double min, double max);

// 32-bit integers (full range -2147483647..2147483647).
int32_t save_long_setting(const std::string& app, const std::string& section, const std::string& key, int32_t value);
int32_t get_long_setting(const std::string& app, const std::string& section, const std::string& key,
                         int32_t fallback, int32_t& min, int32_t& max);
int32_t get_long_setting(const std::string& app, const std::string& section, const std::string& key,
                         int32_t fallback, const int32_t& min, const int32_t& max);
int32_t long_setting(const std::string& app, const std::string& section, const std::string& key, int32_t fallback,
                     int32_t& min, int32_t& max);
int32_t long_setting(const std::string& app, const std::string& section, const std::string& key, int32_t fallback,
                     const int32_t& min, const int32_t& max);

}  // namespace library
