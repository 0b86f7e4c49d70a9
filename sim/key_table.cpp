/*
 * Keeps one constant table of parameter keys and gives it out whole, for walking in order, or one
 * entry at a time by key. Both ways refer to the same static array, so spans and pointers stay
 * valid for the whole run.
 */
#include "sim/key_table.h"

#include <array>

namespace sim {

namespace {

using F = ValueForm;
using R = ValueRule;

// "FL" is not here: it is a view of bits 16-23 of "CF" (see unit).
constexpr std::array<KeyDef, 21> keys{{
    {"SS", F::hex, 4, false, 0, "0400", R::any},
    {"CT", F::hex, 2, false, 0, "32", R::contrast},
    {"A1", F::hex, 2, false, 0, "00", R::any},
    {"A2", F::hex, 2, false, 0, "01", R::any},
    {"@1", F::record, 0, false, 0, "0000000000000000", R::any},
    {"@2", F::record, 0, false, 0, "0000000000000000", R::any},
    {"SP", F::hex, 4, false, '`', "0000", R::any},
    {"FS", F::decimal, 0, true, 0, "10000", R::any},
    {"HL", F::decimal, 0, true, 0, "9000", R::any},
    {"HH", F::decimal, 0, true, 0, "0", R::non_negative},
    {"LL", F::decimal, 0, true, 0, "-9000", R::any},
    {"LH", F::decimal, 0, true, 0, "0", R::non_negative},
    {"CC", F::decimal, 0, true, 'F', "0", R::any},
    {"UN", F::text, 5, true, 0, "lbs", R::any},
    {"LC", F::hex, 2, true, 0, "00", R::any},
    {"CK", F::hex, 2, true, 0, "00", R::any},
    {"CF", F::hex, 8, true, 0, "00050000", R::any},
    {"IA", F::hex, 4, true, 'K', "0000", R::any},
    {"OE", F::hex, 4, true, 'J', "0000", R::any},
    {"@A", F::record, 20, true, 0, "3F800000BF8000000000", R::any},
    {"@B", F::record, 0, true, 0, "3F8000000000010001000000", R::any},
}};

}  // namespace

std::span<const KeyDef> key_table() { return keys; }

// Compares the whole key, so "HL1" finds nothing while "HL" does; a channel digit or row letter
// must be split off first.
const KeyDef* find_key(std::string_view key) {
  // The loop variable must stay a reference, since its address is returned; a copy would leave the
  // pointer dangling.
  for (const KeyDef& k : keys)
    if (k.key == key) return &k;
  // Also reached for "hl", as case counts.
  return nullptr;
}

}  // namespace sim
