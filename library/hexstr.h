#pragma once
// Hexadecimal text to and from numbers and characters, and the decoder that
// cuts a hex record into typed fields by a format string.
//
// Malformed hex text is fatal: the conversion shows a message naming the text
// (on standard error too) and ends the program through platform::end_program,
// which closes open data files first.
//
// Record format: items of one letter and an optional decimal count, blanks
// between items ignored:
//   f  8 digits, single-precision float    l  8 digits, 32-bit integer
//   s  4 digits, 16-bit integer            b  2 digits, byte 0..255
//   x, -  2 digits skipped (no field)      (these repeat `count` times)
//   hN  N digits, 32-bit integer           aN  2N digits, N characters
//   SN  N characters unconverted           BN  N bits, first bit most significant
// With the byte swap set, the bytes of "f" and "l" fields are reversed and
// those of "s" and "h" fields swapped. Bits of consecutive "B" items share
// bytes; any other letter must start on a byte boundary.

#include <cstdint>
#include <string>
#include <vector>

namespace library {

// Whether multi-byte record fields arrive least significant byte first (set
// after each connection from the identity reply; false at start).
void set_hex_byte_swap(bool swap);
bool hex_byte_swap();

std::string swap_hex32(const std::string& text);
std::string swap_hex16(const std::string& text);

// The record tokenizer: moves `position` (0 before the first call) to the next
// item and gives its `letter` and `count` (0 before the first call). A size
// count (a, h, S, B) is used once; a repeat count (f, l, s, b, x, -) repeats
// the item. A malformed format ends the program after a message.
bool next_format_item(const std::string& format, int bit_mask, size_t& position, char& letter, int& count);

// Stores the decimal or text fields of the record from index 0 of `fields`
// (grown when needed) and returns how many were stored.
int decode_hex_record(const std::string& format, const std::string& hex, std::vector<std::string>& fields);

// The older build's wording of hex_to_long's message, "Bad Long Hex Number:"
// (the memory dump tool's); false (the default) keeps "Bad 32-bit Integer
// Hex Number:".
void set_older_hex_messages(bool older);

float hex_to_single(const std::string& text);
int32_t hex_to_long(const std::string& text);
double hex_to_ulong(const std::string& text);
int16_t hex_to_int(const std::string& text);
// The characters of the digit pairs: codes 32..126 as they are, others as "?"
// with `keep`, else the text ends there.
std::string hex_to_ascii(const std::string& text, bool keep);

// Upper-case hex of exactly `digits` digits (the rightmost when longer).
std::string to_hex(int32_t value, int digits);
// `count` pairs of digits of the character codes ("00" past the end), each
// preceded by the separator.
std::string text_to_hex(const std::string& text, int count, const std::string& separator);
// True when the text is non-empty and all 0-9, A-F or a-f.
bool is_hex_text(const std::string& text);

}  // namespace library
