#pragma once
// Small procedures that serve the channel table and its graph settings
// dialogs: limits kept apart, an efficiency row's multiplier asked for, a
// unit handed over to the main front end, the roster's text operation and
// the colour drawn for a newly graphed row.

#include <cstdint>
#include <string>

#include "busdeck/bus_channel.h"

class QWidget;

namespace busdeck {

class frm_485;

// Keeps a row's upper graph limit away from its lower one: equal limits (as
// single-precision numbers) make upper = lower + 1.
void fix_equal_limits(bus_channel& row);
// The same for a row of the channel table; a row past its end is left alone.
void fix_equal_limits(int16_t row);

// The text with its character at 1-based position `from` taken out and put
// back so that it stands at position `to` (ABCD, 1, 3 gives BCAD). A
// position outside the text: a box naming all three, and "".
std::string move_char(const std::string& text, int16_t from, int16_t to);

// Asks for the multiplier of efficiency row `row` (named "a/b") until the
// answer is a number or empty; a number becomes the row's multiplier, an
// empty answer (Cancel too) keeps it. A number beyond single precision is
// refused with a box, then asked for again. Nothing is stored.
void ask_multiplier(int16_t row);

// Hands the unit of channel row `row` over to the main front end: the link
// closed, the unit made the shared unit ID, the program of "Ostrel" /
// "Deck-bus" / "Base-Executable" (default `ostrel` in this program's folder)
// run with "-nologo" until it ends, the link opened again. Polling stays
// paused and every window of the program disabled meanwhile. A program that
// cannot be run lets the user pick another (`owner` is the dialog's window),
// which is stored and run; Cancel or the same file gives up.
void run_base_executable(frm_485& deck, QWidget* owner, int16_t row);

// The program to run: the stored setting (stored the first time), a bare
// name being looked for in this program's folder.
std::string base_executable();

// A palette index 1 to 15 for a row that becomes graphed, from the program's
// one generator, seeded with a constant so that every start draws the same
// sequence.
int16_t draw_colour_index();

}  // namespace busdeck
