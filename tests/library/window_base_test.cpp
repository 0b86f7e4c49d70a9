// The rules of the window base that every window relies on: a control has
// an explicit size before it is placed, list boxes show whole rows, the tab
// order follows the places, coloured buttons show their colour flat, the
// default button is marked, and the suite runs in Fusion.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <algorithm>

#include "library/colour.h"
#include "library/form.h"
#include "library/layout_kit.h"
#include "library/text_box.h"

namespace {

using namespace library;

TEST(SizeBeforePlace, AControlNeverSizedTakesItsSizeHintWhenFirstPlacedOrRead) {
  Form window;
  window.resize(400, 300);
  auto* field = new TextBox(&window);
  auto* caption = new QLabel("Current password", &window);
  auto* button = new CommandButton(&window);
  button->setText("&Cancel");
  place_at(caption, -1, -1, -1);
  copy_size(caption, field);  // the field has never been sized: it takes its hint first
  place_right_of(field, caption, tb_top, 1);
  place_below(button, caption, lr_centre, 1);
  const QSize field_size = field->size(), button_size = button->size();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(field->size(), field_size) << "showing the window changed a placed control's size";
  EXPECT_EQ(field->height(), field->sizeHint().height());
  EXPECT_EQ(caption->height(), field->height());
  EXPECT_EQ(button->size(), button_size);
  EXPECT_EQ(button->size(), button->sizeHint());
  // A size given before the placement is kept.
  auto* sized = new CommandButton(&window);
  set_height(sized, 600);
  place_below(sized, button, lr_left, 1);
  sized->show();
  EXPECT_EQ(sized->height(), twips_to_pixels(600));
  EXPECT_EQ(sized->width(), sized->sizeHint().width());
}

TEST(SizeBeforePlace, ListHeightShowsWholeRowsWithoutAScrollBar) {
  for (int rows : {1, 8, 10}) {
    SCOPED_TRACE(rows);
    Form window;
    window.resize(300, 600);
    set_font(&window, "MS Sans Serif", 9.75, 0);
    auto* list = new QListWidget(&window);
    set_width(list, 1200);
    set_height(list, list_height(list, rows));
    for (int i = 0; i < rows; ++i) list->addItem(QString::number(300 << i));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    const QRect last = list->visualItemRect(list->item(rows - 1));
    EXPECT_LE(last.bottom(), list->viewport()->height() - 1) << "the last row is cut";
    EXPECT_GE(last.bottom(), list->viewport()->height() - 3) << "room for more than the rows asked";
  }
}

TEST(SizeBeforePlace, CaptionWidthHoldsTheWholeCaption) {
  Form window;
  window.setWindowTitle("Change Zelm ID");
  const double narrow = caption_width(&window);
  window.setWindowTitle("Change Zelm ID of the unit on this line");
  EXPECT_GT(caption_width(&window), narrow);
  QFont title_font = QApplication::font("QMdiSubWindowTitleBar");
  title_font.setBold(true);
  EXPECT_GT(caption_width(&window), text_width(title_font, "Change Zelm ID of the unit on this line"));
}

// A list fitted into a given height shows the most whole rows that fit.
TEST(SizeBeforePlace, ListHeightWithinRoundsDownToWholeRows) {
  Form window;
  auto* list = new QListWidget(&window);
  const double one = list_height(list, 1), row = list_height(list, 2) - one;
  for (double room : {one - 1, one, one + row - 1, one + row, one + 4.5 * row}) {
    SCOPED_TRACE(room);
    const double h = list_height_within(list, room);
    EXPECT_LE(h, std::max(room, one) + twips_per_pixel() / 2);  // whole pixels
    EXPECT_GT(h + row, room);
    EXPECT_EQ(twips_to_pixels(h - one) % twips_to_pixels(row), 0);
  }
}

// A window is never sized narrower than its caption needs, and a loaded
// window whose caption grows widens to it.
TEST(SizeBeforePlace, WindowsAreAtLeastAsWideAsTheirCaptions) {
  Form window;
  window.setWindowTitle("Calibrate CH1: DC Strain Gage Amplifier (Model RONK)");
  set_width(&window, 600);
  EXPECT_GE(width(&window), caption_width(&window) - twips_per_pixel());
  window.setWindowTitle("OK");
  set_width(&window, 3000);
  EXPECT_NEAR(width(&window), 3000, twips_per_pixel()) << "a short caption keeps the width asked for";
  // Only a loaded window follows its caption: show it, then retitle it.
  window.show_modeless();
  window.setWindowTitle("Saving data to /home/user/Documents/QEL-Ostrel-Data/logrec0001.dat");
  EXPECT_GE(width(&window), std::min(caption_width(&window), screen_width()) - twips_per_pixel());
  window.unload();
}

// Colours of their own keep texts readable: black or white, whichever
// contrasts more, and a disabled control's text distinct from its back.
TEST(Colours, TextContrastsWithItsBackColour) {
  struct Case {
    QColor back, text;
  } cases[] = {
      {QColor(128, 0, 0), Qt::white},    {QColor(0, 0, 255), Qt::white},  {QColor(0, 0, 128), Qt::white},
      {QColor(224, 224, 32), Qt::black}, {QColor(255, 255, 0), Qt::black}, {QColor(0, 255, 255), Qt::black},
      {QColor(240, 240, 240), Qt::black}, {QColor(0, 0, 0), Qt::white},
  };
  for (const Case& c : cases) EXPECT_EQ(contrasting_text_colour(c.back), c.text) << c.back.name().toStdString();

  Form window;
  auto* box = new QCheckBox("No Power Up Logo", &window);
  set_back_colour(box, QColor(224, 224, 32));
  box->setEnabled(false);
  const QColor back = box->palette().color(QPalette::Disabled, QPalette::Window);
  const QColor text = box->palette().color(QPalette::Disabled, QPalette::WindowText);
  auto luminance = [](const QColor& c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); };
  EXPECT_GT(luminance(back) - luminance(text), 0.4) << "grey on yellow: " << text.name().toStdString();
  reset_back_colour(box);
  EXPECT_EQ(box->palette().color(QPalette::Disabled, QPalette::WindowText),
            window.palette().color(QPalette::Disabled, QPalette::WindowText));

  auto* label = new QLabel("1.0", &window);
  set_readable_colours(label, QColor(128, 0, 0));
  EXPECT_EQ(fore_colour(label), QColor(Qt::white));
}

// Controls created out of order (as a window creates its extra keys at load)
// are tabbed through row by row, left to right, whatever their creation order.
TEST(TabOrder, FollowsRowsThenColumns) {
  Form window;
  window.resize(400, 200);
  struct Cell {
    const char* name;
    int x, y;
  } cells[] = {{"b2", 100, 40}, {"a1", 0, 0}, {"exit", 200, 80}, {"b1", 0, 42}, {"a2", 100, 2}, {"a3", 200, 0}};
  for (const Cell& c : cells) {
    auto* b = new CommandButton(&window);
    b->setObjectName(c.name);
    b->setGeometry(c.x, c.y, 90, 30);
  }
  auto* label = new QLabel("not a stop", &window);
  label->setGeometry(0, 120, 90, 20);
  tab_in_reading_order(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QWidget* w = window.findChild<QWidget*>("a1");
  std::vector<std::string> order;
  for (int i = 0; i < 6; ++i, w = w->nextInFocusChain()) {
    while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
    order.push_back(w->objectName().toStdString());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2", "a3", "b1", "b2", "exit"}));
}

// A grabbed button's face, away from its caption and frame.
QColor face_of(QWidget* button) {
  QImage image = button->grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() - 5);
}

TEST(FlatButtonColour, TheFaceIsTheColourGivenAlsoDisabledAndAfterACycle) {
  Form window;
  window.resize(300, 200);
  auto* red = new CommandButton(&window);
  red->setText("?r");
  set_bounds(red, 60, 60, 600, 1500);
  set_back_colour(red, bgr_colour(0x0000FF));
  auto* yellow = new CommandButton(&window);
  yellow->setText("Te&ch");
  set_bounds(yellow, 780, 60, 600, 1500);
  set_back_colour(yellow, bgr_colour(0x00FFFF));
  auto* state = new CommandButton(&window);
  state->setText("0");
  set_bounds(state, 1500, 60, 600, 1500);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(face_of(red), QColor(255, 0, 0));
  EXPECT_EQ(face_of(yellow), QColor(255, 255, 0));
  yellow->setEnabled(false);
  EXPECT_EQ(face_of(yellow), QColor(255, 255, 0));
  cycle_button_state(state, "-1");  // "0" is not a state: the first, "-", face colour
  EXPECT_FALSE(painted_flat(state));
  cycle_button_state(state, "-1");
  EXPECT_EQ(face_of(state), QColor(255, 0, 0));
  cycle_button_state(state, "0-1");
  EXPECT_EQ(face_of(state), QColor(0, 255, 0));
  cycle_button_state(state, "0-1");
  EXPECT_FALSE(painted_flat(state));
  EXPECT_EQ(state->style(), QApplication::style());
}

// A check box's back colour is its background, behind its caption.
TEST(CheckBoxColour, TheBackgroundTakesTheColour) {
  Form window;
  window.resize(300, 200);
  auto* box = new QCheckBox("Technician", &window);
  set_bounds(box, 60, 60, 315, 2400);
  set_back_colour(box, bgr_colour(0x20E0E0));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QImage image = box->grab().toImage();
  EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() / 2), QColor(224, 224, 32));
  EXPECT_EQ(back_colour(box), QColor(224, 224, 32));
  EXPECT_FALSE(painted_flat(box));
}

TEST(DefaultButton, TheDefaultButtonIsMarked) {
  Form window;
  auto* ok = new CommandButton(&window);
  auto* cancel = new CommandButton(&window);
  window.set_default_button(ok);
  EXPECT_TRUE(ok->isDefault());
  window.set_default_button(cancel);
  EXPECT_FALSE(ok->isDefault());
  EXPECT_TRUE(cancel->isDefault());
  window.set_default_button(nullptr);
  EXPECT_FALSE(cancel->isDefault());
}

TEST(ApplicationStyle, FusionWithItsOwnPaletteAndTheFormFont) {
  EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
  EXPECT_EQ(QApplication::palette().color(QPalette::Button),
            QApplication::style()->standardPalette().color(QPalette::Button));
  Form window;
  EXPECT_DOUBLE_EQ(window.font().pointSizeF(), 8.25);
  EXPECT_EQ(window.font().styleHint(), QFont::SansSerif);
}

// Disabling a window while a command is on the line must not lose the
// control the user was typing on.
TEST(ContentEnabled, TheFocusComesBackWhenTheWindowIsEnabledAgain) {
  Form window;
  auto* first = new CommandButton(&window);
  first->setGeometry(0, 0, 80, 25);
  auto* second = new CommandButton(&window);
  second->setGeometry(0, 30, 80, 25);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  second->setFocus();
  window.set_content_enabled(false);
  EXPECT_FALSE(second->isEnabled());
  window.set_content_enabled(true);
  EXPECT_TRUE(second->hasFocus());
}

}  // namespace
