#include "library/frm_wait.h"

#include <algorithm>

#include "library/colour.h"
#include "library/layout_kit.h"
#include "library/wait.h"

namespace library {

namespace {
// A full turn as the pie counts it: twenty steps of a twentieth, the last of
// which stays just below this value and so still draws the whole disc.
constexpr double kTurn = 6.2831853;
// The OK button's size (twips).
constexpr double kButtonWidth = 1215;
constexpr double kButtonHeight = 375;
}  // namespace

frm_wait::frm_wait() {
  set_font(this, "MS Sans Serif", 9.75, 0);
  tmr_timer.setInterval(100);
  tmr_timer.setSingleShot(true);
  tmr_timer2.setInterval(100);
  connect(&tmr_timer, &QTimer::timeout, this, [this] { tmr_timer_Timer(); });
  connect(&tmr_timer2, &QTimer::timeout, this, [this] { tmr_timer2_Timer(); });
}

void frm_wait::form_load() {
  const bool has_command = !wait_command().empty();
  lb_prompt = new QLabel(this);
  lb_prompt->setTextFormat(Qt::PlainText);  // the prompt as it stands, never read as markup
  btn_ok = new CommandButton(this);
  btn_ok->setText("&Ok");
  lb_prompt->setObjectName("lb_prompt");
  btn_ok->setObjectName("btn_ok");
  set_bounds(btn_ok, 0, 0, kButtonHeight, kButtonWidth);
  connect(btn_ok, &QPushButton::clicked, this, [this] { btn_ok_Click(); });
  btn_ok->setVisible(!has_command);

  // The window follows the prompt's size (the margin in force is not reset
  // here), and is at least as wide as its caption needs.
  setWindowTitle(QString::fromLatin1(wait_caption()));
  double m = layout_margin();
  set_bounds(lb_prompt, m, m, text_height(this, wait_prompt()), text_width(this, wait_prompt()));
  lb_prompt->setText(QString::fromLatin1(wait_prompt()));
  // Whole pixels: never narrower or lower than the label draws its text.
  const QSize drawn = lb_prompt->sizeHint();
  set_width(lb_prompt, std::max(library::width(lb_prompt), pixels_to_twips(drawn.width())));
  set_height(lb_prompt, std::max(library::height(lb_prompt), pixels_to_twips(drawn.height())));
  set_width(this, (library::width(this) - scale_width(this)) + library::width(lb_prompt) + 2 * m);
  set_height(this, (library::height(this) - scale_height(this)) + library::height(lb_prompt) + library::height(btn_ok) +
                       3 * m);
  set_top(btn_ok, scale_height(this) - library::height(btn_ok) - m);
  set_left(btn_ok, (scale_width(this) - library::width(btn_ok)) / 2);

  // The pie takes the button's place.
  pie_radius_ = static_cast<float>(library::height(btn_ok) / 2);
  pie_x_ = static_cast<float>(scale_width(this) / 2);
  pie_y_ = static_cast<float>(scale_height(this) - pie_radius_ - m);
  pie_angle_ = kTurn;
  centre_on_screen(this);
  if (has_command) {
    tmr_timer.start();
    tmr_timer2.start();
  }
}

void frm_wait::btn_ok_Click() { unload(); }

void frm_wait::tmr_timer_Timer() {
  tmr_timer.stop();
  run_wait_command();
  tmr_timer2.stop();
  unload();
}

void frm_wait::tmr_timer2_Timer() {
  if (pie_angle_ < kTurn) {
    canvas().pie(pie_x_, pie_y_, pie_radius_, 0, pie_angle_, fore_colour(this));
  } else {
    pie_angle_ = 0;
    // A pixel beyond the radius: the sectors' edges reach the rim's pixels,
    // which a disc of the same radius does not always cover.
    canvas().disc(pie_x_, pie_y_, pie_radius_ + twips_per_pixel(), back_colour(this));
  }
  pie_angle_ += kTurn / 20;
}

}  // namespace library
