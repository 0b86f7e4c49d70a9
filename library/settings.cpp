/*
 * Reads and writes settings as text under an application, a section and a key, and builds typed
 * access on top of that. The typed functions go through get_setting and save_setting, so the test
 * for empty names covers them too. A typed read passes its default along as text, so a missing
 * value is parsed and clamped on the same path as a stored one. The combined forms run the getter
 * first and save its result, which leaves normalised text in the store. No value is cached here.
 */
#include "library/settings.h"

#include <cmath>
#include <optional>

#include "library/number_text.h"
#include "platform/settings_store.h"

namespace library {

namespace {

// Only emptiness is tested, so a name made of blanks passes and reaches the store.
bool names_given(const std::string& app, const std::string& section, const std::string& key) {
  return !app.empty() && !section.empty() && !key.empty();
}

// The stored text, or nullopt when it is absent or a name is empty.
std::optional<std::string> stored(const std::string& app, const std::string& section, const std::string& key) {
  if (!names_given(app, section, key)) return std::nullopt;
  return platform::store::get(app, section, key);
}

// The integer rule shared by both widths: the default as passed when the text
// is no number, else the number clamped to [min, max] and rounded half to even.
template <typename T>
T read_integer(const std::string& text, T fallback, T& min, T& max, T full_min, T full_max) {
  // Text that is no number leaves before the range is looked at, so min and max then keep the
  // caller's values even when they are reversed.
  std::optional<double> x = parse_number(text);
  if (!x) return fallback;
  // min and max are references, so a reversed range is replaced in the caller's variables. With
  // min 10 and max 5 a 16-bit read leaves -32768 and 32767 there. Equal bounds are kept and force
  // that one value.
  if (max < min) {
    min = full_min;
    max = full_max;
  }
  // Clamping comes before the cast because casting a double outside T's range is undefined
  // behaviour. nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2
  // and 3.5 gives 4.
  if (*x < min) return min;
  if (*x > max) return max;
  return static_cast<T>(std::nearbyint(*x));
}

}  // namespace

// The text is built on the first call and kept in a static, so later calls return a reference to
// the same string.
const std::string& not_present_sentinel() {
  static const std::string s = [] {
    // The remainder modulo 94 is 0 to 93, so the characters added below run from 0x21 to 0x7E,
    // printable ASCII without the space.
    std::string t = "not the default value for anything (haha)";
    // 256 further characters of our own, the same in every program.
    for (int i = 0; i < 256; ++i) t += static_cast<char>(0x21 + (i * 37 + 11) % 94);
    return t;
  }();
  return s;
}

std::string get_setting(const std::string& app, const std::string& section, const std::string& key,
                        const std::string& fallback) {
  // A stored empty text counts as present and is returned; the fallback is used only for nullopt.
  return stored(app, section, key).value_or(fallback);
}

// Returns the text even when an empty name kept it from being stored, so
// get_setting_or_store_default can hand the result straight on.
std::string save_setting(const std::string& app, const std::string& section, const std::string& key,
                         const std::string& text) {
  if (names_given(app, section, key)) platform::store::set(app, section, key, text);
  return text;
}

void delete_setting(const std::string& app, const std::string& section, const std::string& key) {
  // With "" as the default, an absent value, an empty value and an empty name all read as "", and
  // one test skips the delete for the three of them.
  if (!get_setting(app, section, key, "").empty()) platform::store::delete_value(app, section, key);
}

std::string get_setting_or_store_default(const std::string& app, const std::string& section,
                                         const std::string& key, const std::string& fallback, bool force) {
  if (!names_given(app, section, key)) return fallback;
  std::optional<std::string> text = stored(app, section, key);
  // A stored empty text is not absent, so without force it is returned and not replaced by the
  // default.
  if (!text || force) return save_setting(app, section, key, fallback);
  return *text;
}

std::vector<std::pair<std::string, std::string>> get_all_settings(const std::string& app,
                                                                  const std::string& section) {
  // Only two names are needed for a whole section, so names_given, which also wants a key, is not
  // used.
  if (app.empty() || section.empty()) return {};
  return platform::store::list_section(app, section);
}

void delete_settings_section(const std::string& app, const std::string& section) {
  if (!app.empty() && !section.empty()) platform::store::delete_section(app, section);
}

// Booleans.

bool save_bool_setting(const std::string& app, const std::string& section, const std::string& key, bool value) {
  save_setting(app, section, key, value ? "True" : "False");
  return value;
}

bool get_bool_setting(const std::string& app, const std::string& section, const std::string& key, bool fallback) {
  std::string text = get_setting(app, section, key, fallback ? "True" : "False");
  // A number is compared as text: exactly "0" is false, while "1" and "-1" are true. The words
  // must match in case as well, so "true" gives the fallback.
  if (is_numeric(text)) return text != "0";
  if (text == "False") return false;
  if (text == "True") return true;
  return fallback;
}

// Rewrites what it read in the standard form: a stored "1" becomes "True", and text that is not
// understood is replaced by the default.
bool bool_setting(const std::string& app, const std::string& section, const std::string& key, bool fallback) {
  return save_bool_setting(app, section, key, get_bool_setting(app, section, key, fallback));
}

// 16-bit integers.

int16_t save_int_setting(const std::string& app, const std::string& section, const std::string& key,
                         int16_t value) {
  save_setting(app, section, key, int_text(value));
  return value;
}

int16_t get_int_setting(const std::string& app, const std::string& section, const std::string& key,
                        int16_t fallback, int16_t& min, int16_t& max) {
  // A default outside the range is clamped only when the value is missing. With fallback 50 and
  // range 0 to 10, a missing value gives 10, but a stored "abc" gives 50.
  std::string text = get_setting(app, section, key, int_text(fallback));
  return read_integer<int16_t>(text, fallback, min, max, -32768, 32767);
}

int16_t get_int_setting(const std::string& app, const std::string& section, const std::string& key,
                        int16_t fallback, const int16_t& min, const int16_t& max) {
  // The copies keep the caller's bounds unchanged. Being non-const variables, they also select the
  // overload above; passing min and max on directly would call this function again without end.
  int16_t lo = min, hi = max;
  return get_int_setting(app, section, key, fallback, lo, hi);
}

int16_t int_setting(const std::string& app, const std::string& section, const std::string& key, int16_t fallback,
                    int16_t& min, int16_t& max) {
  // The getter runs first as an argument, so min and max may already hold the full range when the
  // value is saved.
  return save_int_setting(app, section, key, get_int_setting(app, section, key, fallback, min, max));
}

int16_t int_setting(const std::string& app, const std::string& section, const std::string& key, int16_t fallback,
                    const int16_t& min, const int16_t& max) {
  // As in the getter, non-const copies lead to the writing overload and take any replaced range
  // with them.
  int16_t lo = min, hi = max;
  return int_setting(app, section, key, fallback, lo, hi);
}

// Doubles.

double save_real_setting(const std::string& app, const std::string& section, const std::string& key,
                         double value) {
  save_setting(app, section, key, number_text(value));
  // The value is returned as passed, while the store holds at most 15 significant digits, so a
  // later read can differ slightly.
  return value;
}

double get_real_setting(const std::string& app, const std::string& section, const std::string& key,
                        double fallback, double min, double max) {
  // The default also passes through text: a fallback of 0.1 + 0.2, which is slightly above 0.3 as
  // a double, comes back as 0.3 when the value is missing.
  std::optional<double> x = parse_number(get_setting(app, section, key, number_text(fallback)));
  if (!x) return fallback;
  // Equal bounds, such as 0 and 0, switch clamping off here, unlike in the integer readers. The
  // negated test also catches a NaN bound.
  if (!(min < max)) return std::isfinite(*x) ? *x : fallback;  // a number beyond a double is no usable value
  if (*x < min) return min;
  if (*x > max) return max;
  return *x;
}

double real_setting(const std::string& app, const std::string& section, const std::string& key, double fallback,
                    double min, double max) {
  return save_real_setting(app, section, key, get_real_setting(app, section, key, fallback, min, max));
}

// 32-bit integers.

int32_t save_long_setting(const std::string& app, const std::string& section, const std::string& key,
                          int32_t value) {
  save_setting(app, section, key, int_text(value));
  return value;
}

int32_t get_long_setting(const std::string& app, const std::string& section, const std::string& key,
                         int32_t fallback, int32_t& min, int32_t& max) {
  std::string text = get_setting(app, section, key, int_text(fallback));
  // The lower limit is -2147483647, so with a reversed range a stored -2147483648 reads as
  // -2147483647.
  return read_integer<int32_t>(text, fallback, min, max, -2147483647, 2147483647);
}

int32_t get_long_setting(const std::string& app, const std::string& section, const std::string& key,
                         int32_t fallback, const int32_t& min, const int32_t& max) {
  // Local copies again, both to choose the non-const overload and to leave the caller's bounds
  // alone.
  int32_t lo = min, hi = max;
  return get_long_setting(app, section, key, fallback, lo, hi);
}

int32_t long_setting(const std::string& app, const std::string& section, const std::string& key, int32_t fallback,
                     int32_t& min, int32_t& max) {
  // Saves the clamped and rounded result, so out-of-range text is corrected in the store by the
  // first call.
  return save_long_setting(app, section, key, get_long_setting(app, section, key, fallback, min, max));
}

int32_t long_setting(const std::string& app, const std::string& section, const std::string& key, int32_t fallback,
                     const int32_t& min, const int32_t& max) {
  int32_t lo = min, hi = max;
  return long_setting(app, section, key, fallback, lo, hi);
}

}  // namespace library
