/*
 * Decides from the text alone whether a reply has the form its command calls for. Replies of
 * several fields are cut at the commas, then the number of fields and each field are checked; the
 * one-field forms are tested directly. No state is kept, so the tests may run in any order.
 */
#include "link/reply_form.h"

#include <algorithm>

#include "library/hexstr.h"
#include "library/number_text.h"

namespace zlink {

namespace {

// Empty fields are kept: "1,,2," gives "1", "", "2" and "", and an empty reply gives one empty
// field, so callers can rely on the count.
std::vector<std::string> comma_fields(const std::string& reply) {
  std::vector<std::string> fields;
  for (size_t from = 0;;) {
    size_t comma = reply.find(',', from);
    fields.push_back(reply.substr(from, comma == std::string::npos ? comma : comma - from));
    if (comma == std::string::npos) return fields;
    from = comma + 1;
  }
}

bool is_hex_of(const std::string& text, size_t min_digits, size_t max_digits) {
  return text.size() >= min_digits && text.size() <= max_digits && library::is_hex_text(text);
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool is_reading_field(const std::string& field) {
  // all_of is true for an empty range, so without this line an empty field would pass as a word.
  if (field.empty()) return false;
  if (std::all_of(field.begin(), field.end(), is_letter)) return true;
  return library::is_numeric(field);
}

std::optional<std::vector<std::string>> reading_fields(const std::string& reply, size_t count) {
  std::vector<std::string> fields = comma_fields(reply);
  if (fields.size() != count || !std::all_of(fields.begin(), fields.end(), is_reading_field)) return std::nullopt;
  return fields;
}

bool is_current_data_reply(const std::string& reply) {
  size_t comma = reply.find(',');
  if (comma == std::string::npos || !is_hex_of(reply.substr(0, comma), 1, 8)) return false;
  return reading_fields(reply.substr(comma + 1), 3).has_value();
}

bool is_status_reply(const std::string& reply) {
  std::vector<std::string> fields = comma_fields(reply);
  return fields.size() == 3 &&
         std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return is_hex_of(f, 2, 2); });
}

bool is_io_reply(const std::string& reply) { return is_hex_of(reply, 4, 4); }

bool is_test_reply(const std::string& reply) { return reply == "0" || reply == "1"; }

}  // namespace zlink
