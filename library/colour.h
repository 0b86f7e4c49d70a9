#pragma once
// Colours of the suite's windows. Colours are 0x00BBGGRR values (blue in the
// high byte, red in the low one); this is the one place that turns them into
// Qt colours and puts them on a widget.

#include <QColor>
#include <cstdint>

class QWidget;

namespace library {

// A 0x00BBGGRR value as a Qt colour; the top byte is ignored.
QColor bgr_colour(int32_t bgr);
// The 0x00BBGGRR value of a Qt colour.
int32_t colour_bgr(const QColor& colour);

// The system's button-face and button-text colours (a window's own colours).
QColor button_face_colour();
QColor button_text_colour();

// Black or white, whichever stands out more against `back` (by the colours'
// relative luminance).
QColor contrasting_text_colour(const QColor& back);

// Back and text colour of a widget, on the palette role that the kind of
// widget paints: buttons their face, text boxes their text area, anything
// else (check boxes and option buttons too) its window background. A button with a back colour of its own is
// painted flat in exactly that colour (a style's shading would wash it
// out), keeping its frame, its focus and default marks. On a back colour of
// its own a disabled widget's text stays readable: the contrasting text
// colour, softened towards the back.
void set_back_colour(QWidget* widget, const QColor& colour);
void set_fore_colour(QWidget* widget, const QColor& colour);
QColor back_colour(const QWidget* widget);
QColor fore_colour(const QWidget* widget);
// Gives a widget back the colours it inherits (the face colour of a button,
// painted by the application's style again).
void reset_back_colour(QWidget* widget);
// A back colour of its own with the text colour that contrasts with it.
void set_readable_colours(QWidget* widget, const QColor& back);
// Whether a button is painted flat in its own back colour.
bool painted_flat(const QWidget* button);

}  // namespace library
