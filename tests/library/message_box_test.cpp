#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cmath>

#include "library/canvas.h"
#include "library/colour.h"
#include "library/frm_gib.h"
#include "library/gib.h"
#include "library/layout_kit.h"
#include "tests/support/scripted_messages.h"

namespace {

using namespace library;

// ---- The prompt and the button list ---------------------------------------

TEST(GibPrompt, NormalisesEscapesBlanksAndLineEnds) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"(one\ntwo)", "one\ntwo"},   {"a\n b", "a\n  b"},      // a blank after a line break is doubled
      {"a\r\n b", "a\r\n  b"},       {R"(a\n\v b)", "a\n b"},  // \v keeps the blank single
      {"end\r\n\r\n", "end"},                                  // line breaks at the end go
      {R"(end\n\v)", "end\n"},                                 // ... unless \v protects them
      {R"(tab\tx\\n)", "tab\tx\\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalise_prompt(c.in), c.out) << c.in;
}

double never() { return 0.5; }

TEST(GibButtonList, EntriesMarkersAndRows) {
  ButtonList l = parse_button_list("A||B|", never);
  ASSERT_EQ(l.entries.size(), 2u);
  EXPECT_EQ(l.entries[1].caption, "B");

  l = parse_button_list("Yes|?!No", never);
  EXPECT_EQ(l.focus_index, 1);

  l = parse_button_list("?<A|B|?>C", never);
  ASSERT_EQ(l.rows.size(), 2u);
  EXPECT_EQ(l.rows[0].align, "?<");
  EXPECT_EQ(l.rows[1].align, "?>");
  EXPECT_EQ(l.entries[1].row, 0);
  EXPECT_EQ(l.entries[2].row, 1);

  l = parse_button_list("A|? ?iX|?.C", never);
  ASSERT_EQ(l.rows.size(), 3u);
  EXPECT_TRUE(l.rows[1].half_pitch);
  EXPECT_EQ(l.entries[1].back_colour, kPlaceholder);
  EXPECT_EQ(l.entries[2].row, 2);
  EXPECT_EQ(l.rows[2].align, "?.");

  l = parse_button_list("A|?<?>B", never);  // two row codes: the first row stays empty
  ASSERT_EQ(l.rows.size(), 3u);
  EXPECT_EQ(l.entries[1].row, 2);
  l = parse_button_list("? A", never);  // on the first entry a row code only sets row 0
  ASSERT_EQ(l.rows.size(), 1u);
  EXPECT_TRUE(l.rows[0].half_pitch);
}

TEST(GibButtonList, CaptionsTipsAndColours) {
  struct Case {
    const char* entry;
    const char* caption;
    const char* tip;
    int32_t colour;
    int32_t style;
    bool disabled;
  } cases[] = {
      {"Stop?:Halt", "Stop", "Halt", kFaceColour, 1, false},
      {"?rStop", "Stop", "", 0x0000FF, 1, false},
      {"?xStop", "?xStop", "", kFaceColour, 1, false},
      {"?/?_Go", "Go", "", kFaceColour, 3, true},
      {"?i?gZ", "Z", "", 0x00FF00, 1, false},  // the last colour code wins
      {"?y?b?:tip?:more", "", "tip?:more", 0xFF0000, 1, false},
      {"?", "?", "", kFaceColour, 1, false},
  };
  for (const auto& c : cases) {
    ButtonList l = parse_button_list(c.entry, never);
    ASSERT_EQ(l.entries.size(), 1u) << c.entry;
    const ButtonEntry& e = l.entries[0];
    EXPECT_EQ(e.caption, c.caption) << c.entry;
    EXPECT_EQ(e.tool_tip, c.tip) << c.entry;
    EXPECT_EQ(e.back_colour, c.colour) << c.entry;
    EXPECT_EQ(e.font_style, c.style) << c.entry;
    EXPECT_EQ(e.disabled, c.disabled) << c.entry;
  }
}

TEST(GibButtonList, LimitsAndTheRareOkay) {
  std::string many;
  for (int i = 0; i < 105; ++i) many += std::to_string(i) + "|";
  ButtonList l = parse_button_list(many, never);
  ASSERT_EQ(l.entries.size(), 100u);
  EXPECT_EQ(l.entries[99].caption, "99|100|101|102|103|104|");  // the 100th part keeps the rest

  std::string rows;
  for (int i = 0; i < 50; ++i) rows += "?<x|";
  l = parse_button_list(rows, never);
  EXPECT_EQ(l.rows.size(), kMaxButtonRows);
  EXPECT_EQ(l.entries.back().row, 40);

  l = parse_button_list("OK|Cancel|OK", [] { return 0.005; });
  EXPECT_EQ(l.entries[0].caption, "OKAY");
  EXPECT_EQ(l.entries[1].caption, "Cancel");
}

TEST(GibCountdown, CaptionHasOneDecimalAndNoLeadingZero) {
  EXPECT_EQ(countdown_caption(39), "<= 3.9 seconds left");
  EXPECT_EQ(countdown_caption(5), "<= .5 seconds left");
  EXPECT_EQ(countdown_caption(100), "<= 10.0 seconds left");
}

// ---- The responder seam ---------------------------------------------------

TEST(GibResponder, ScriptedAnswersAndWriteBack) {
  zelm_test::ScriptedMessages boxes;
  boxes.answer("Save the configuration", 1).answer("Collecting", 0);
  std::string buttons = "Yes|No", font;
  EXPECT_EQ(show_message_box(R"(Save the configuration?\n)", buttons, 0, "", font, 0, 8, 36), 1);
  EXPECT_EQ(font, "Courier New");
  EXPECT_EQ(show_message_box("Please wait -- Collecting Data...", "OK", mb_non_modal, "", "Courier New", 4, 8, 36), -1);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].prompt, "Save the configuration?");
  EXPECT_EQ(boxes.shown()[1].buttons, "");  // a timed box has no buttons
  EXPECT_TRUE(message_box_has_title() == false);

  boxes.answer("Not a number", 0);
  buttons = "OK";
  show_message_box("Not a number of seconds", buttons, 0, "T", font, std::nan(""), 8, 36);
  EXPECT_EQ(buttons, "OK");  // taken as no wait: the box keeps its way out
  EXPECT_TRUE(message_box_has_title());
}

// ---- The window -------------------------------------------------------------

class GibWindow : public ::testing::Test {
 protected:
  zelm_test::RealMessageBoxes real;
  frm_gib& w = *message_box_window();

  // Shows a non-modal box and returns its window.
  frm_gib& non_modal(const std::string& prompt, const std::string& buttons, int32_t style = 0, double wait = 0) {
    EXPECT_EQ(show_message_box(prompt, buttons, mb_non_modal | mb_centred | style, "", "Courier New", wait, 8, 36), -1);
    return w;
  }

  // Runs a modal box; `act` runs once it is up, and a guard closes a box that
  // is still up after 5 s so that a broken test fails instead of hanging.
  // The button list as the box wrote it back is left in `buttons_after`.
  int modal(const std::string& prompt, std::string buttons, const std::function<void()>& act, double wait = 0,
            const std::string& title = "") {
    QTimer start;  // stops with this call, so it never acts on a later box
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, act);
    start.start(50);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      ADD_FAILURE() << "the box did not close";
      close_message_box();
    });
    guard.start(5000);
    std::string font = "Courier New";
    int result = show_message_box(prompt, buttons, 0, title, font, wait, 8, 36);
    buttons_after = buttons;
    return result;
  }
  std::string buttons_after;
};

TEST_F(GibWindow, OneRowOfCentredBoldButtonsWithTheFocusOnTheFirst) {
  non_modal("Continue?", "Yes|No");
  ASSERT_TRUE(w.isVisible());
  ASSERT_EQ(w.button_count(), 2);
  CommandButton* yes = w.btn_arr[0];
  CommandButton* no = w.btn_arr[1];
  EXPECT_EQ(yes->text(), "Yes");
  EXPECT_TRUE(yes->font().bold());
  EXPECT_EQ(top(yes), top(no));
  EXPECT_NEAR(left(no), left(yes) + width(yes) + layout_margin(), 15);
  double row_width = left(no) + width(no) - left(yes);
  EXPECT_NEAR(left(yes), (scale_width(&w) - row_width) / 2, 30);
  EXPECT_EQ(w.focusWidget(), yes);
  EXPECT_EQ(w.default_button(), nullptr);  // neither "OK" nor "Cancel"
  EXPECT_EQ(w.cancel_button(), nullptr);
  close_message_box();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(GibWindow, RowsKeepTheirAlignmentAndPitch) {
  non_modal("Rows", "?<A|B|?>C");
  double m = layout_margin();
  EXPECT_NEAR(left(w.btn_arr[0]), m, 15);
  EXPECT_NEAR(left(w.btn_arr[1]), left(w.btn_arr[0]) + width(w.btn_arr[0]) + m, 15);
  EXPECT_NEAR(left(w.btn_arr[2]) + width(w.btn_arr[2]), scale_width(&w) - m, 15);
  double pitch = top(w.btn_arr[2]) - top(w.btn_arr[0]);
  EXPECT_NEAR(pitch, m + height(w.btn_arr[0]), 15);

  non_modal("Rows", "A|? ?iX|?.C");
  EXPECT_TRUE(w.btn_arr[1]->isHidden());
  EXPECT_NEAR(top(w.btn_arr[2]) - top(w.btn_arr[1]), pitch / 2, 15);
  EXPECT_NEAR(left(w.btn_arr[2]), (width(&w) - width(w.btn_arr[2])) / 2, 30);
  // The window ends one margin beyond the lowest button, placeholders included.
  EXPECT_NEAR(scale_height(&w), top(w.btn_arr[2]) + height(w.btn_arr[2]) + m, 15);
}

TEST_F(GibWindow, FocusSkipsDisabledAndHiddenButtonsAndWraps) {
  struct Case {
    const char* list;
    int focus;
  } cases[] = {{"Yes|?!No", 1}, {"Yes|?!?_No", 0}, {"?_A|?!?iB|C", 2}, {"A|B|?!?_C", 0}};
  for (const auto& c : cases) {
    non_modal("Focus", c.list);
    EXPECT_EQ(w.focusWidget(), w.btn_arr[static_cast<size_t>(c.focus)]) << c.list;
  }
  non_modal("Nobody", "?_A|?iB");
  EXPECT_FALSE(w.btn_arr[0]->hasFocus());
  EXPECT_FALSE(w.btn_arr[1]->hasFocus());
}

TEST_F(GibWindow, ColourSchemesByExactStyle) {
  struct Case {
    int32_t style;
    QColor back, text;
  } cases[] = {{16, QColor(255, 0, 0), QColor(255, 255, 255)},
               {48, QColor(255, 255, 0), QColor(0, 0, 0)},
               {64, QColor(0, 255, 0), QColor(0, 0, 0)},
               {96, QColor(255, 63, 63), QColor(255, 255, 0)},
               {0x110, button_face_colour(), button_text_colour()}};
  for (const auto& c : cases) {
    non_modal("Colours", "OK", c.style);
    EXPECT_EQ(back_colour(w.txt_mssga), c.back) << c.style;
    EXPECT_EQ(fore_colour(w.txt_mssga), c.text) << c.style;
  }
  non_modal("Red window", "OK", 96);
  EXPECT_EQ(back_colour(&w), QColor(255, 0, 0));
  non_modal("Plain again", "OK", 0);
  EXPECT_EQ(back_colour(&w), button_face_colour());
  EXPECT_EQ(w.txt_mssga->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(show_message_box("Bordered", "?gGo", mb_non_modal | mb_bordered, "", "Courier New", 0, 8, 36), -1);
  EXPECT_EQ(w.txt_mssga->frameShape(), QFrame::Box);
  EXPECT_EQ(w.txt_mssga->document()->defaultTextOption().alignment(), Qt::AlignLeft);
  EXPECT_EQ(back_colour(w.btn_arr[0]), QColor(0, 255, 0));
}

TEST_F(GibWindow, ExactlyNonModalHasNoButtons) {
  EXPECT_EQ(show_message_box("Note", "OK", mb_non_modal, "", "Courier New", 0, 8, 36), -1);
  EXPECT_EQ(w.button_count(), 0);
  EXPECT_TRUE(w.btn_arr[0]->isHidden());
  EXPECT_FALSE(w.btn_arr[0]->hasFocus());  // nobody takes the focus
}

// Boxes without buttons (timed, busy, non-modal) give the focus to nobody,
// also when the window is activated again.
TEST_F(GibWindow, ABoxWithoutButtonsGivesTheFocusToNobody) {
  for (double wait : {2.0, -0.5, 0.0}) {
    EXPECT_EQ(show_message_box("No buttons", "Yes|No", mb_non_modal, "", "Courier New", wait, 8, 36), -1) << wait;
    ASSERT_EQ(w.button_count(), 0) << wait;
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    for (CommandButton* b : w.btn_arr) EXPECT_FALSE(b->hasFocus()) << wait;
    close_message_box();
  }
}

TEST_F(GibWindow, EnterAndEscape) {
  // One button: both Enter and Escape press it.
  EXPECT_EQ(modal("Done", "OK", [this] { QTest::keyClick(&w, Qt::Key_Escape); }), 0);
  // "Yes|No": Escape does nothing; the click on No decides.
  EXPECT_EQ(modal("Sure?", "Yes|No",
                  [this] {
                    QTest::keyClick(&w, Qt::Key_Escape);
                    EXPECT_TRUE(w.isVisible());
                    w.btn_arr[1]->click();
                  }),
            1);
  EXPECT_EQ(modal("Go on?", "OK|Cancel", [this] { QTest::keyClick(&w, Qt::Key_Escape); }), 1);
  EXPECT_EQ(modal("Go on?", "Retry|?!Skip|Cancel", [this] { QTest::keyClick(w.focusWidget(), Qt::Key_Return); }), 1);
}

TEST_F(GibWindow, AnOkDrawnAsOkayIsNotTheDefaultButton) {
  frm_gib::set_random([] { return 0.005; });
  non_modal("Rare", "OK|Cancel");
  EXPECT_EQ(w.btn_arr[0]->text(), "OKAY");
  EXPECT_EQ(w.default_button(), nullptr);
  EXPECT_EQ(w.cancel_button(), w.btn_arr[1]);
  frm_gib::set_random([] { return 0.5; });
  non_modal("Usual", "OK|Cancel");
  EXPECT_EQ(w.default_button(), w.btn_arr[0]);
  frm_gib::set_random(nullptr);
  close_message_box();
}

TEST_F(GibWindow, TimedBoxCountsDownInTheCaptionAndReturnsZero) {
  QStringList captions;
  auto c = QObject::connect(&w, &QWidget::windowTitleChanged, [&](const QString& t) { captions << t; });
  EXPECT_EQ(modal(
                "Wait", "Yes|No", [] {}, 0.3),
            0);
  QObject::disconnect(c);
  EXPECT_EQ(buttons_after, "");
  EXPECT_EQ(w.button_count(), 0);
  qsizetype first = captions.indexOf("<= .2 seconds left");
  ASSERT_GE(first, 0) << captions.join(";").toStdString();
  EXPECT_EQ(captions.indexOf("<= .1 seconds left"), first + 1);

  captions.clear();
  c = QObject::connect(&w, &QWidget::windowTitleChanged, [&](const QString& t) { captions << t; });
  EXPECT_EQ(modal(
                "Wait", "", [] {}, 0.2, "Calibrating"),
            0);
  QObject::disconnect(c);
  EXPECT_EQ(captions, QStringList{"Calibrating"});
}

TEST_F(GibWindow, VeryShortTimedBoxStillClosesItself) {
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(modal(
                "Blink", "OK", [] {}, 0.04),
            0);
  // A box that did not close itself would wait for ever; the limit is wide
  // so that a loaded machine cannot decide it.
  EXPECT_LT(t.elapsed(), 20000);
}

// The strip of a timed box fills in black from the left, one step a tick,
// while the countdown runs (also where the text colour is white); the part
// still to come stays undrawn.
TEST_F(GibWindow, TimedBoxFillsItsStripFromTheLeft) {
  EXPECT_EQ(show_message_box("Collecting", "", mb_non_modal | mb_scheme_red, "", "Courier New", 2, 8, 36), -1);
  ASSERT_TRUE(w.pic_timeline->isVisible());
  QElapsedTimer t;
  t.start();
  while (w.tenths_left() > 14 && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_LE(w.tenths_left(), 14);
  const QImage& strip = w.pic_timeline->canvas().image();
  int y = strip.height() / 2;
  EXPECT_EQ(strip.pixelColor(strip.width() / 20, y), QColor(Qt::black));
  EXPECT_EQ(strip.pixelColor(strip.width() * 19 / 20, y).alpha(), 0);
  close_message_box();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(GibWindow, BusyBoxSweepsItsStripUntilClosed) {
  EXPECT_EQ(show_message_box("Busy", "", mb_non_modal, "", "Courier New", -0.5, 8, 36), -1);
  ASSERT_TRUE(w.pic_timeline->isVisible());
  // The strip fills from the left in the text colour, then is wiped in the back colour.
  bool filled = false, wiped = false;
  QElapsedTimer t;
  t.start();
  while (!wiped && t.elapsed() < 3000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    const QImage& strip = w.pic_timeline->canvas().image();
    QColor left_end = strip.pixelColor(1, strip.height() / 2);
    if (left_end == fore_colour(&w)) filled = true;
    if (filled && left_end == back_colour(&w)) wiped = true;
  }
  EXPECT_TRUE(filled);
  EXPECT_TRUE(wiped);
  close_message_box();
  EXPECT_FALSE(w.isVisible());
  // A busy wait too short for one tenth is a box without strip, still there
  // until its caller closes it.
  std::string none;
  EXPECT_EQ(show_message_box("Tiny busy", none, mb_non_modal, "", none, -0.01, 8, 36), -1);
  QTest::qWait(250);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.pic_timeline->isVisible());
  close_message_box();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(GibWindow, FontFitsBetweenItsLimits) {
  non_modal("Short", "OK");
  double short_size = w.font_size();
  EXPECT_LE(short_size, 36);
  EXPECT_GE(short_size, 8);
  non_modal(std::string(120, 'W'), "OK");
  double long_size = w.font_size();
  EXPECT_LE(long_size, short_size);
  EXPECT_EQ(show_message_box("Small", "OK", mb_non_modal, "", "", 0, 0, 0), -1);
  EXPECT_GE(w.font_size(), 6);
  EXPECT_LE(w.font_size(), 36);
  EXPECT_EQ(show_message_box("Min above max", "OK", mb_non_modal, "", "", 0, 12, 8), -1);
  EXPECT_EQ(w.font_size(), 12);
  EXPECT_EQ(font_name(w.txt_mssga), "Courier New");
}

// The font is fitted with the margin in force when the box starts (244
// twips right after the splash), and only then is the margin reset to 60.
TEST_F(GibWindow, FontIsFittedWithTheMarginInForceThenTheMarginIsReset) {
  auto fitted_size = [this](int lines, double margin) {
    QWidget earlier_window;
    place_at(&earlier_window, margin, -1, -1);
    std::string prompt;
    for (int i = 0; i < lines; ++i) prompt += "line\r\n";
    EXPECT_EQ(show_message_box(prompt, "OK", mb_non_modal | mb_centred, "", "Courier New", 0, 6, 36), -1);
    EXPECT_DOUBLE_EQ(layout_margin(), 60) << lines;
    double size = w.font_size();
    close_message_box();
    return size;
  };
  bool smaller_somewhere = false;
  for (int lines = 8; lines <= 40; lines += 4) {
    double after_splash = fitted_size(lines, 244), usual = fitted_size(lines, 60);
    EXPECT_LE(after_splash, usual) << lines;
    if (after_splash < usual) smaller_somewhere = true;
  }
  EXPECT_TRUE(smaller_somewhere) << "the wider margin never changed the fitted size";
}

TEST_F(GibWindow, ATallPromptScrollsInTheStandardTextColour) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(show_message_box(lines, "OK", mb_non_modal | 16, "", "Courier New", 0, 8, 36), -1);
  EXPECT_TRUE(w.prompt_scrolls());
  EXPECT_TRUE(w.txt_mssga->isHidden());
  EXPECT_TRUE(w.txt_mssgb->isVisible());
  EXPECT_EQ(back_colour(w.txt_mssgb), QColor(255, 0, 0));
  EXPECT_EQ(fore_colour(w.txt_mssgb), QApplication::palette().color(QPalette::Text));
  EXPECT_FALSE(w.txt_mssgb->toPlainText().endsWith("\n"));  // no empty last line
  EXPECT_LE(height(&w), screen_height());
}

TEST_F(GibWindow, ANewBoxClosesTheShownOneAndItsCallerGetsMinusOne) {
  int inner = 99;
  int outer = modal("First", "Yes|No", [&] { inner = modal("Second", "OK", [this] { w.btn_arr[0]->click(); }); });
  EXPECT_EQ(outer, -1);
  EXPECT_EQ(inner, 0);
}

}  // namespace
