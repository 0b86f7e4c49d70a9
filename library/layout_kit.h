#pragma once
// The control layout kit: windows place and size their controls at run time
// in twips, from their own size, their texts' sizes and one length, the
// layout margin. A control's Top/Left/Height/Width are read and written here
// in twips; for a window they are its outer position and size (frame
// included), while `scale_width`/`scale_height` give its client area.
//
// Rule of every window: a control has an explicit size before it is placed,
// measured or copied. Qt gives a child that was never sized a size of its
// own only when it is first shown (its size hint), so a layout that read it
// earlier would have used another size than the one shown. The kit enforces
// the rule for every control that passes through it: the first time it reads
// or writes a control's geometry (placing it, reading its Height, copying
// its size, setting one dimension, fitting a window round it), a control
// never sized takes its size hint then, once (`size_to_hint`). So:
// - give a control the size its window's description gives it (set_bounds,
//   set_height, set_width) before placing it relative to another;
// - where the description leaves a size open, set the control's text and
//   font first and let the kit take its size hint, or call `size_to_hint`
//   after they change;
// - list boxes take whole rows (`list_height`), windows at least the width
//   of their caption (`caption_width`, kept by `set_width` and `fit_form`),
//   and the tab order follows the controls' places (`tab_in_reading_order`).

#include <QFont>
#include <cstdint>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QListWidget;
class QWidget;

namespace library {

class CommandButton;
class Form;
class PictureBox;
class TextBox;

// ---- Lengths -------------------------------------------------------------

// Twips per pixel at the screen's logical resolution (15 at 96 dpi).
double twips_per_pixel();
// The one conversion between twips and pixels.
int twips_to_pixels(double twips);
double pixels_to_twips(double pixels);

// The screen's size in twips.
double screen_width();
double screen_height();

// ---- Geometry of controls and windows, in twips ----------------------------
// Inside a widget class QWidget's own width() and height() hide these: call
// them as library::width(...) there.

double top(const QWidget* w);
double left(const QWidget* w);
double height(const QWidget* w);  // a window: outer height
double width(const QWidget* w);   // a window: outer width
void set_top(QWidget* w, double twips);
void set_left(QWidget* w, double twips);
void set_height(QWidget* w, double twips);
void set_width(QWidget* w, double twips);  // a window: never below `caption_width`
// Client area of a window (or the inside of any widget).
double scale_width(const QWidget* w);
double scale_height(const QWidget* w);
// Pixels between a window's top edge and its client area (its menu bar).
int client_top(const QWidget* window);
// Puts a window in the middle of the screen.
void centre_on_screen(QWidget* window);

// Gives a control its size hint as its explicit size (what Qt would give it
// when first shown), for its present text and font.
void size_to_hint(QWidget* control);
// The height of a list box that shows `rows` whole rows of its own row
// height, frame included, without a scroll bar.
double list_height(const QListWidget* list, int rows);
// The height of the most whole rows that fit in `twips` (at least one row).
double list_height_within(const QListWidget* list, double twips);
// The outer width a window needs for its title bar to show its caption
// whole: the caption in the title font, the window's icon and its frame
// buttons (the window manager's exact sizes are not known to the program).
// `set_width` never makes a window narrower than this (nor than the screen
// when the caption is wider), and a `Form` whose caption changes widens to it.
double caption_width(const QWidget* window);
// The client width of a window of `caption_width`: what a control spanning
// the window's client area (margins included) needs for the caption to show.
double caption_scale_width(const QWidget* window);
// Widens a window that is narrower than its caption needs.
void widen_to_caption(QWidget* window);
// Tab order of every focusable control of `window` in reading order: rows
// from the top (controls whose vertical extents overlap share a row), left
// to right within a row.
void tab_in_reading_order(QWidget* window);

// ---- Placement codes ------------------------------------------------------

enum justify_tb : int32_t {
  tb_above = 17564,
  tb_top = 17565,
  tb_bottom_at_middle = 17566,
  tb_centre = 17567,
  tb_top_at_middle = 17568,
  tb_bottom = 17569,
  tb_below = 17570,
  tb_unchanged = 17571,
};

enum justify_lr : int32_t {
  lr_left_of = 12803,
  lr_left = 12804,
  lr_right_at_middle = 12805,
  lr_centre = 12806,
  lr_left_at_middle = 12807,
  lr_right = 12808,
  lr_right_of = 12809,
  lr_unchanged = 12810,
};

// Codes are plain numbers at the call: a code outside its table shows
// "OOPS:JUSTIFTTB=<code>" (or "OOPS:JUSTIFTLR=<code>") and places the
// control at the reference's own Top (Left).
void place_relative(QWidget* control, const QWidget* reference, int32_t lr_code, int32_t tb_code, double lr_offset,
                    double tb_offset);
void place_right_of(QWidget* control, const QWidget* reference, int32_t tb_code, double lr_offset);
void place_below(QWidget* control, const QWidget* reference, int32_t lr_code, double tb_offset);

// ---- The layout margin ----------------------------------------------------

constexpr double kDefaultMargin = 60;

// The margin in force (60 until the first push).
double layout_margin();
// Pushes a margin; returns it as stored (single precision).
double push_margin(double margin);
// Empties the margin stack and pushes `margin` (60 when negative); then sets
// Top and Left, where exactly -1 stands for one (new) margin.
void place_at(QWidget* control, double margin, double top, double left);

// Sets Top and Left, and Height/Width only when positive.
void set_bounds(QWidget* control, double top, double left, double height, double width);
void copy_size(QWidget* target, const QWidget* source);
// Sizes `form` so that the lower and the righter of the two controls end one
// margin inside its client area. Re-entry from the form's resize handler
// returns at once.
void fit_form(QWidget* form, const QWidget* a, const QWidget* b);

// ---- Fonts, texts and tool tips -------------------------------------------

enum font_style : int32_t { font_bold = 1, font_italic = 2, font_underline = 4 };

// A font by the suite's names: "Courier New" is matched as a fixed-pitch
// font, any other name as a sans-serif one, when the system lacks it.
QFont make_font(const std::string& name, double points, int32_t style);
void set_font(QWidget* control, const std::string& name, double points, int32_t style);
void copy_font(QWidget* target, const QWidget* source);
std::string font_name(const QWidget* control);
void set_tool_tip(QWidget* control, const std::string& text);

// A text's width (its widest line) and height (all its lines) in twips, in
// the window's current font; lines end at CR LF, LF or CR.
double text_width(const QWidget* form, const std::string& text);
double text_height(const QWidget* form, const std::string& text);
double text_width(const QFont& font, const std::string& text);
double text_height(const QFont& font, const std::string& text);
// The text's size as it would be drawn in `control`'s font; the form's own
// font is not touched.
void measure_text_as(const QWidget* form, const QWidget* control, const std::string& text, double& height,
                     double& width);

// ---- Drawing --------------------------------------------------------------

// Filled rectangle in the box's scale; colour -1 is the box's foreground colour.
void fill_box(PictureBox* box, double x1, double y1, double x2, double y2, int32_t colour);
// Four sides on the window's drawing, from (x1, y1) down, across, up and
// back, with the pen width rounded half to even (pixels); colour -1 is the
// window's foreground colour.
void draw_frame(Form* form, double x1, double y1, double x2, double y2, int32_t colour, double pen_width);

// ---- Check boxes and state buttons ----------------------------------------

void check_box_from_bool(QCheckBox* box, int flag);
// True for checked and for greyed.
bool bool_from_check_box(const QCheckBox* box);

// Moves the caption to the state after the current one in `states` (one
// character a state; the first state when the caption is none of them) and
// colours the button: red for "1", green for "0", the face colour otherwise.
void cycle_button_state(QAbstractButton* button, const std::string& states);

// ---- Control arrays -------------------------------------------------------

// A new element of a control array takes the name of element 0, when it has
// one such as "lb_title(0)", with its own index: "lb_title(2)".
void name_like_first(const QWidget* first, QWidget* element, size_t index);

// Creates element `index` of a control array when it does not exist yet
// (owned by `owner`), then shows it.
template <class Control>
Control* show_item(QWidget* owner, std::vector<Control*>& array, size_t index) {
  if (index >= array.size()) array.resize(index + 1, nullptr);
  if (!array[index]) {
    array[index] = new Control(owner);
    if (index > 0 && array[0]) name_like_first(array[0], array[index], index);
  }
  array[index]->show();
  return array[index];
}

QLabel* show_label_item(QWidget* owner, std::vector<QLabel*>& array, size_t index);
TextBox* show_text_box_item(QWidget* owner, std::vector<TextBox*>& array, size_t index);
CommandButton* show_button_item(QWidget* owner, std::vector<CommandButton*>& array, size_t index);
QListWidget* show_list_box_item(QWidget* owner, std::vector<QListWidget*>& array, size_t index);

}  // namespace library
