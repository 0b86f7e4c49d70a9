/*
 * Checks the helpers that place, size, colour and measure widgets in twips, with positions given
 * as top before left. The margin is shared by the whole program: place_at sets it, and relative
 * placement and window fitting use it afterwards, so tests call place_at first. Widgets store
 * whole pixels, 15 twips each here, so a length that is no multiple of 15 comes back rounded.
 * Placement codes treat the horizontal and vertical axes separately.
 */
#include "library/layout_kit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "library/colour.h"
#include "library/form.h"
#include "tests/support/scripted_boxes.h"

namespace {

using namespace library;

// Lengths here are multiples of 15 twips, so that they pass through whole
// pixels at 96 dpi unchanged.
class LayoutKit : public ::testing::Test {
 protected:
  void SetUp() override {
    place_at(&ref, -1, 600, 900);  // margin 60
    set_height(&ref, 300);
    set_width(&ref, 1200);
    set_height(&control, 150);
    set_width(&control, 300);
  }
  // Declared first so that it is destroyed last. The two children are gone by then and have left
  // its child list; otherwise the parent would delete members it did not allocate.
  QWidget parent;
  QWidget ref{&parent};
  QWidget control{&parent};
};

TEST(LayoutKitScale, TwipsArePixelsAtTheScreenResolution) {
  EXPECT_DOUBLE_EQ(twips_per_pixel(), 15.0);  // the offscreen screen is 96 dpi
  EXPECT_EQ(twips_to_pixels(60), 4);
  // 244 / 15 is about 16.3 and rounds to 16 whole pixels.
  EXPECT_EQ(twips_to_pixels(244), 16);
  EXPECT_DOUBLE_EQ(pixels_to_twips(4), 60);
}

TEST(LayoutKitMargin, PlaceAtSetsTheMarginAndPosition) {
  QWidget parent;
  QWidget w(&parent);
  struct Case {
    double margin, expected;
  } cases[] = {{-5, 60}, {0, 0}, {90, 90}, {244, 244}};
  for (const auto& c : cases) {
    place_at(&w, c.margin, -1, -1);
    EXPECT_DOUBLE_EQ(layout_margin(), c.expected) << c.margin;
    // A position of -1 means one margin from the edge. 244 twips land on pixel 16, which reads
    // back as 240, so half a pixel of difference is allowed; the margin itself keeps its exact
    // value.
    EXPECT_NEAR(top(&w), c.expected, 7.5) << c.margin;
    EXPECT_NEAR(left(&w), c.expected, 7.5) << c.margin;
  }
  place_at(&w, -1, 150, 300);  // values other than -1 are positions
  EXPECT_DOUBLE_EQ(top(&w), 150);
  EXPECT_DOUBLE_EQ(left(&w), 300);
  // The margin is held in single precision, so 0.1 comes back as the nearest float.
  EXPECT_DOUBLE_EQ(push_margin(0.1), static_cast<double>(0.1f));
  EXPECT_DOUBLE_EQ(layout_margin(), static_cast<double>(0.1f));
  place_at(&w, -1, -1, -1);
  EXPECT_DOUBLE_EQ(layout_margin(), 60);
}

TEST_F(LayoutKit, PlacementCodesFollowTheirTables) {
  // Reference: top 600, left 900, height 300, width 1200; control 150 x 300.
  struct Case {
    int32_t lr, tb;
    // p scales the horizontal margin and o the vertical one. Outside the reference they multiply
    // the gap: 2 gives 120 twips. On the inner left and top edges 1 means flush and 0 means one
    // margin inside. Centring ignores both, as the 7 and 9 show.
    double p, o, expect_left, expect_top;
  } cases[] = {
      {lr_left_of, tb_above, 1, 1, 900 - 300 - 60, 600 - 150 - 60},
      {lr_left, tb_top, 1, 1, 900, 600},
      {lr_left, tb_top, 0, 0, 960, 660},
      {lr_right_at_middle, tb_bottom_at_middle, 0.5, 0.5, 900 + 600 - 300, 600 + 150 - 150},
      {lr_centre, tb_centre, 7, 9, 900 + 450, 600 + 75},
      {lr_left_at_middle, tb_top_at_middle, 0.5, 0.5, 900 + 600, 600 + 150},
      {lr_right, tb_bottom, 1, 1, 900 + 1200 - 300, 600 + 300 - 150},
      {lr_right_of, tb_below, 1, 1, 900 + 1200 + 60, 600 + 300 + 60},
      {lr_right_of, tb_below, 2, 0.5, 900 + 1200 + 120, 600 + 300 + 30},
  };
  for (const auto& c : cases) {
    // Moves the control back to the origin so that a row cannot pass on the position left by the
    // row before. The zero sizes are ignored and keep it at 150 x 300.
    set_bounds(&control, 0, 0, 0, 0);
    place_relative(&control, &ref, c.lr, c.tb, c.p, c.o);
    EXPECT_DOUBLE_EQ(left(&control), c.expect_left) << c.lr;
    EXPECT_DOUBLE_EQ(top(&control), c.expect_top) << c.tb;
  }
}

TEST_F(LayoutKit, UnchangedCodesLeaveTheirAxisAlone) {
  set_bounds(&control, 150, 30, 0, 0);
  place_relative(&control, &ref, lr_right_of, tb_unchanged, 1, 1);
  EXPECT_DOUBLE_EQ(top(&control), 150);
  EXPECT_DOUBLE_EQ(left(&control), 2160);
  place_relative(&control, &ref, lr_unchanged, tb_below, 1, 1);
  EXPECT_DOUBLE_EQ(top(&control), 960);
  // Still 2160 = 900 + 1200 + 60 from the first call, since this one moved the control only
  // vertically.
  EXPECT_DOUBLE_EQ(left(&control), 2160);
}

TEST_F(LayoutKit, BelowAndRightOfAlignTheOtherAxis) {
  // The gap applies below the reference, 600 + 300 + 60 = 960, while the code lines up the left
  // edges at 900.
  place_below(&control, &ref, lr_left, 1);
  EXPECT_DOUBLE_EQ(top(&control), 960);
  EXPECT_DOUBLE_EQ(left(&control), 900);
  place_right_of(&control, &ref, tb_top, 1);
  EXPECT_DOUBLE_EQ(top(&control), 600);
  EXPECT_DOUBLE_EQ(left(&control), 2160);
}

TEST_F(LayoutKit, CodeOutsideTheTableReportsAndUsesTheReference) {
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("OOPS:JUSTIFTTB=17572", platform::kOk).answer("OOPS:JUSTIFTLR=5", platform::kOk);
  // A bad code on one axis must not stop the other: the top falls back to the reference's 600 and
  // the left is computed normally.
  place_relative(&control, &ref, lr_right_of, 17572, 1, 1);
  EXPECT_DOUBLE_EQ(top(&control), 600);    // the reference's own Top
  EXPECT_DOUBLE_EQ(left(&control), 2160);  // the other axis as usual
  place_relative(&control, &ref, 5, tb_below, 1, 1);
  EXPECT_DOUBLE_EQ(left(&control), 900);
  EXPECT_DOUBLE_EQ(top(&control), 960);
  EXPECT_EQ(boxes.shown().size(), 2u);

  // The extremes of a 32-bit code are reported like any other.
  boxes.answer("OOPS:JUSTIFTTB=-2147483648", platform::kOk).answer("OOPS:JUSTIFTLR=2147483647", platform::kOk);
  place_relative(&control, &ref, INT32_MAX, INT32_MIN, 1, 1);
  EXPECT_DOUBLE_EQ(top(&control), 600);
  EXPECT_DOUBLE_EQ(left(&control), 900);
  EXPECT_EQ(boxes.shown().size(), 4u);
}

TEST_F(LayoutKit, SetBoundsIgnoresSizesThatAreNotPositive) {
  // The order is top, left, height, width. Passing zero or less for a size moves a widget without
  // resizing it.
  set_bounds(&control, 30, 45, 0, -5);
  EXPECT_DOUBLE_EQ(top(&control), 30);
  EXPECT_DOUBLE_EQ(left(&control), 45);
  EXPECT_DOUBLE_EQ(height(&control), 150);
  EXPECT_DOUBLE_EQ(width(&control), 300);
  copy_size(&control, &ref);
  EXPECT_DOUBLE_EQ(height(&control), 300);
  EXPECT_DOUBLE_EQ(width(&control), 1200);
}

// A window whose resize handler lays itself out again, as windows do.
class SelfFitting : public Form {
 public:
  // The labels belong to the window as its children, and Qt deletes them with it.
  QLabel* a = new QLabel(this);
  QLabel* b = new QLabel(this);
  int resizes = 0;

 protected:
  // fit_form changes the window's size, which brings Qt back to this handler. It must therefore
  // tolerate being called again while it is still running, or the two would call each other
  // without end.
  void resizeEvent(QResizeEvent* e) override {
    Form::resizeEvent(e);
    ++resizes;
    fit_form(this, a, b);
  }
};

TEST(LayoutKitFitForm, SizesTheWindowAroundTheLowerAndRighterControl) {
  SelfFitting form;
  // Qt holds back resize events while a widget is hidden, so the window has to be shown for its
  // handler to run during the fit.
  form.show();
  set_bounds(form.a, 60, 60, 300, 1500);
  set_bounds(form.b, 600, 60, 450, 600);
  // Sets the shared margin to the default of 60, which the fit adds beyond the outermost edges.
  place_at(form.a, -1, 60, 60);
  fit_form(&form, form.a, form.b);
  // The right edges are 60 + 1500 = 1560 and 60 + 600 = 660. The larger decides the width, even
  // though the other label reaches lower and decides the height.
  EXPECT_DOUBLE_EQ(scale_width(&form), 60 + 1500 + 60);
  EXPECT_DOUBLE_EQ(scale_height(&form), 600 + 450 + 60);
  EXPECT_GT(form.resizes, 0);  // its handler ran and returned without recursion
  // The handler asks for a fit around both labels, which would widen the window to 1620. The
  // expected 720 shows that the outer call has the last word.
  fit_form(&form, form.b, form.b);
  EXPECT_DOUBLE_EQ(scale_width(&form), 60 + 600 + 60);
  EXPECT_DOUBLE_EQ(scale_height(&form), 600 + 450 + 60);
}

TEST(LayoutKitStates, CycleButtonStateStepsAndColours) {
  QPushButton button;
  struct Case {
    const char* states;
    const char* caption;
    const char* next;
    QColor colour;
  } cases[] = {
      {"0-1", "0", "-", button_face_colour()}, {"0-1", "-", "1", QColor(255, 0, 0)},
      {"0-1", "1", "0", QColor(0, 255, 0)},    {"0-1", "x", "0", QColor(0, 255, 0)},
      {"-1", "1", "-", button_face_colour()},  {"-1", "-", "1", QColor(255, 0, 0)},
      {"1", "0", "1", QColor(255, 0, 0)},
  };
  for (const auto& c : cases) {
    button.setText(c.caption);
    cycle_button_state(&button, c.states);
    EXPECT_EQ(button.text().toStdString(), c.next) << c.states << " from " << c.caption;
    EXPECT_EQ(back_colour(&button), c.colour) << c.states << " from " << c.caption;
  }
  button.setText("q");
  cycle_button_state(&button, "");  // no states: the caption stays
  EXPECT_EQ(button.text().toStdString(), "q");
}

TEST(LayoutKitStates, CheckBoxFlags) {
  QCheckBox box;
  // Any non-zero number ticks the box, and reading back treats a partial tick as true.
  check_box_from_bool(&box, -7);
  EXPECT_EQ(box.checkState(), Qt::Checked);
  check_box_from_bool(&box, 0);
  EXPECT_FALSE(bool_from_check_box(&box));
  box.setTristate(true);
  box.setCheckState(Qt::PartiallyChecked);
  EXPECT_TRUE(bool_from_check_box(&box));
}

TEST(LayoutKitText, MeasuresWidestLineAndAllLines) {
  QWidget form;
  set_font(&form, "Courier New", 10, font_bold);
  double one = text_height(&form, "x");
  // The text mixes the three kinds of line break. CR LF must count as one, which makes four lines
  // and not five.
  EXPECT_DOUBLE_EQ(text_height(&form, "a\r\nb\nc\rd"), 4 * one);
  EXPECT_DOUBLE_EQ(text_width(&form, "ab\r\nabcd\r\nabc"), text_width(&form, "abcd"));
  EXPECT_GT(text_width(&form, "abcd"), text_width(&form, "ab"));

  QLabel label(&form);
  set_font(&label, "Arial", 24, font_italic);
  QFont before = form.font();
  double h = 0, w = 0;
  measure_text_as(&form, &label, "Hello", h, w);
  // Measuring in the label's font must leave the form's own font as it was.
  EXPECT_EQ(form.font(), before);
  EXPECT_GT(h, one);
  EXPECT_DOUBLE_EQ(w, text_width(label.font(), "Hello"));
}

TEST(LayoutKitText, CopyFontKeepsNameSizeAndStyle) {
  QLabel a, b;
  // Style flags combine with a bitwise or; a style left out, here italic, must stay off in the
  // copy.
  set_font(&a, "Courier New", 13, font_bold | font_underline);
  copy_font(&b, &a);
  EXPECT_EQ(font_name(&b), "Courier New");
  EXPECT_DOUBLE_EQ(b.font().pointSizeF(), 13);
  EXPECT_TRUE(b.font().bold());
  EXPECT_FALSE(b.font().italic());
  EXPECT_TRUE(b.font().underline());
}

TEST(LayoutKitArrays, ShowItemCreatesOnceThenShows) {
  QWidget owner;
  std::vector<QLabel*> labels;
  QLabel* third = show_label_item(&owner, labels, 2);
  ASSERT_EQ(labels.size(), 3u);
  // Asking for index 2 grows the list to three but creates only that label. The slots before it
  // stay null, so code that walks the list has to check for that.
  EXPECT_EQ(labels[0], nullptr);
  EXPECT_EQ(third->parentWidget(), &owner);
  third->hide();
  EXPECT_EQ(show_label_item(&owner, labels, 2), third);
  // The owner is never shown, so isVisible would be false in either case; isHidden tells whether
  // the label itself was hidden.
  EXPECT_FALSE(third->isHidden());
}

}  // namespace
