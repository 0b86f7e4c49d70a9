#pragma once
// The layout of the main window, computed in twips from its client area:
// the channel rows at the top scale with the window; the graph box with its
// limit boxes, labels and logic-I/O boxes fills the rest at fixed distances.
// It runs at start-up, after View-menu changes and after a change of unit
// ID; the window has no resize handler.

#include <QWidget>

namespace ostrel {

class frm_ostrel;

// Left and width as fractions of the window's ScaleWidth, top and height of
// its ScaleHeight; then, when `font_size` is above 0, the control's font size.
void place_control(QWidget* control, float left, float top, float width, float height, int16_t font_size);

// The whole layout: the window state from the settings, then the controls.
void layout_main_window(frm_ostrel& window);
// Applies the stored "WindowState" (0 normal at 0, 0 with the screen's
// size; 1 taken as 0; 2 maximised).
void apply_window_state(frm_ostrel& window);
// Everything of the layout after the window state, for the window's present size.
void lay_out_controls(frm_ostrel& window);

}  // namespace ostrel
