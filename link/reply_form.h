#pragma once
// The forms of the data replies that the poll cycles read. A reply of
// another form (a late reply to another command, a line changed on the way)
// is no instrument data: the cycle that asked takes it as a failed read and
// neither saves nor shows anything from it.

#include <optional>
#include <string>
#include <vector>

namespace zlink {

// A reading as the instrument sends it: a decimal number, or a word of
// letters only (an overload word such as "OVLD").
bool is_reading_field(const std::string& field);

// The `count` comma fields of a reply of readings ("DC0", "DX0", ...);
// nothing unless it has exactly that many and each is a reading.
std::optional<std::vector<std::string>> reading_fields(const std::string& reply, size_t count);

// "EC0": a counter of 1 to 8 hex digits, then three readings.
bool is_current_data_reply(const std::string& reply);
// "ST0": three fields of exactly two hex digits.
bool is_status_reply(const std::string& reply);
// "IO": exactly four hex digits.
bool is_io_reply(const std::string& reply);
// "T?": "0" or "1".
bool is_test_reply(const std::string& reply);

}  // namespace zlink
