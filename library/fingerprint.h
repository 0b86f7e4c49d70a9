#pragma once
// The 128-bit text fingerprint through which passwords and technician codes
// are kept and compared, and the technician code check.
//
// A fingerprint is 32 upper-case hex digits: four CRC-32 style registers
// (most significant bit first, start value 0, no reflection, no final
// inversion) over the text's bytes, with four polynomials.

#include <cstdint>
#include <string>
#include <vector>

namespace library {

uint32_t shift_left_24(uint32_t value);
uint32_t shift_left_1(uint32_t value);
uint32_t fingerprint_pass(const std::string& text, uint32_t start, uint32_t polynomial);
std::string text_fingerprint(const std::string& text);

// The built-in technician codes, kept only as their fingerprints separated by
// blanks (the codes themselves are nowhere in the program).
const std::string& tech_code_fingerprints();

// The level of the code whose fingerprint matches: the entered code's
// fingerprint, or with `use_stored` the stored "Tech Mode" fingerprint
// (default "NONE"), is looked up in the `delimiter`-separated `fingerprints`
// (empty entries are no code). A match stores the fingerprint as "Tech Mode"
// and returns levels[n] of the n-th entry (0 beyond the table); no match
// deletes a stored "Tech Mode" and returns 0.
int16_t tech_mode_level(const std::string& entered_code, bool use_stored, char delimiter,
                        const std::string& fingerprints, const std::vector<int16_t>& levels);

}  // namespace library
