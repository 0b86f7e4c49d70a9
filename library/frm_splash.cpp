/*
 * Shows a frameless window with up to two pictures and a column of four labels, and closes it
 * after a set time or on Space or Escape. Loading does nearly all the work in a fixed order:
 * pictures are read first, because their presence and size decide where the labels go; the labels
 * are then chained below one another and brought to one width; and the window is fitted around the
 * result before its frame is drawn. A file-wide pointer tracks the instance loaded last.
 */
#include "library/frm_splash.h"

#include <QKeyEvent>
#include <filesystem>

#include "library/colour.h"
#include "library/layout_kit.h"
#include "library/program_info.h"
#include "library/splash.h"
#include "platform/picture.h"

namespace library {

namespace {

// Set when a splash loads and cleared by that same instance's destructor.
frm_splash* current = nullptr;

// The splash pushes this much more than the margin in force, and leaves it.
constexpr double kSplashMarginExtra = 184;
// Picture sizes in 0.01 mm times this are twips to within 1 %.
constexpr double kTwipsPerHundredthMm = 0.57;

// Height in twips, font size in points.
struct LabelDesign {
  double height;
  double points;
};
constexpr double kLabelWidth = 6375;
constexpr LabelDesign kProgramName{855, 24}, kVersion{495, 9.75}, kDescription{615, 9.75}, kCopyright{615, 8.25};

QLabel* new_label(QWidget* parent, const LabelDesign& design) {
  auto* label = new QLabel(parent);
  set_font(label, "MS Sans Serif", design.points, font_bold);
  set_fore_colour(label, QColor(255, 255, 255));
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setFrameShape(QFrame::Box);
  // Height comes before width in this call.
  set_bounds(label, 0, 0, design.height, kLabelWidth);
  return label;
}

}  // namespace

frm_splash* frm_splash::shown() { return current; }

frm_splash::frm_splash() {
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  setFocusPolicy(Qt::StrongFocus);
  set_bounds(this, 0, 0, 7695, 8370);
  canvas().set_blackness(true);
  // form_load replaces this interval before it starts the timer.
  Timer1.setInterval(3000);
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, [this] { unload(); });
}

frm_splash::~frm_splash() {
  // If another splash has loaded since, the pointer belongs to that one and must stay.
  if (current == this) current = nullptr;
}

// Extensions are tried before folders: a ".jpg" anywhere wins over a ".bmp".
bool frm_splash::load_splash_picture(const std::string& name, PictureBox* box) {
  // The empty prefix comes first, so the name is tried as given. A name that already carries its
  // extension, such as "logo.png", matches only in the pass with the empty extension.
  const std::string prefixes[] = {"", "./", splash_app_path() + "/", "./../../imageqel/", "./../imageqel/"};
  for (const char* extension : {".jpg", "", ".bmp"}) {
    for (const std::string& prefix : prefixes) {
      std::string candidate = prefix + name + extension;
      std::error_code ec;
      // The error_code form keeps an unreadable path from throwing. Folders are refused too, such
      // as the "./" an empty name leads to.
      if (!std::filesystem::is_regular_file(candidate, ec)) continue;
      platform::Picture picture;
      // A file that cannot be read as a picture does not end the search; the next candidate is
      // tried.
      if (!platform::load_picture(candidate, picture)) continue;
      box->show();
      // A picture 2540 units wide (one inch) becomes about 1448 twips.
      set_width(box, static_cast<double>(picture.width_hmm) * kTwipsPerHundredthMm);
      set_height(box, static_cast<double>(picture.height_hmm) * kTwipsPerHundredthMm);
      box->set_picture(picture.image);
      return true;
    }
  }
  return false;
}

// A null neighbour leaves the label where it stands on that account, so with two nulls only the
// text changes.
void frm_splash::place_splash_label(QLabel* label, const std::string& text, QLabel* above, QWidget* left_of) {
  label->setText(QString::fromLatin1(text));
  if (above) place_below(label, above, lr_left, 1);
  if (left_of) place_right_of(label, left_of, tb_top, 1);
}

void frm_splash::form_load() {
  current = this;
  pic_logo = new PictureBox(this);
  set_bounds(pic_logo, 0, 0, 855, 3135);
  pic_device = new PictureBox(this);
  set_bounds(pic_device, 0, 0, 855, 735);
  lb_program_name = new_label(this, kProgramName);
  lb_version = new_label(this, kVersion);
  lb_description = new_label(this, kDescription);
  lb_copyright = new_label(this, kCopyright);
  for (auto [control, name] : {std::pair<QWidget*, const char*>{pic_logo, "pic_logo"},
                               {pic_device, "pic_device"},
                               {lb_program_name, "lb_program_name"},
                               {lb_version, "lb_version"},
                               {lb_description, "lb_description"},
                               {lb_copyright, "lb_copyright"}})
    control->setObjectName(name);

  // Both boxes start hidden, and load_splash_picture shows one only once its picture has loaded.
  pic_device->hide();
  pic_logo->hide();
  const double margin = layout_margin() + kSplashMarginExtra;
  set_back_colour(this, QColor(96, 128, 255));
  const bool device = load_splash_picture(splash_device_picture(), pic_device);
  const bool logo = load_splash_picture(splash_logo_picture(), pic_logo);

  // The program name heads the column and the other labels are placed from it, so moving it beside
  // the device picture moves them all.
  if (device) {
    place_at(pic_device, margin, -1, -1);
    place_right_of(lb_program_name, pic_device, tb_top, 1);
  } else {
    place_at(lb_program_name, margin, -1, -1);
  }
  place_splash_label(lb_program_name, splash_program_name(), nullptr, nullptr);
  place_splash_label(lb_version, "Version " + version_text(), lb_program_name, nullptr);
  place_splash_label(lb_description, splash_description(), lb_version, nullptr);
  place_splash_label(lb_copyright, suite_version().copyright, lb_description, nullptr);

  // The free functions are qualified because QWidget's own width() and height(), which count
  // pixels, would be found first in a member function.
  double widest = 0;
  for (QLabel* l : {lb_program_name, lb_version, lb_description, lb_copyright})
    widest = std::max(widest, library::width(l));
  // The logo may widen the labels only when there is no device picture beside them.
  if (widest < library::width(pic_logo) && !device && logo) widest = library::width(pic_logo);
  for (QLabel* l : {lb_program_name, lb_version, lb_description, lb_copyright}) {
    set_width(l, widest);
    l->setFrameShape(QFrame::NoFrame);
  }

  if (logo) {
    place_logo(device);
  } else {
    pic_logo->hide();
    pic_logo->clear_picture();
    fit_form(this, lb_copyright, lb_copyright);
  }

  // The frame runs along the window's edges: the window still stands at its
  // design position (0, 0) while it loads.
  canvas().resize(size());
  draw_frame(this, 0, 0, library::width(this), library::height(this), -1, kSplashMarginExtra / 8);
  // A negative time starts no timer, so the splash then stays until a key or other code unloads
  // it. The time counts from loading, not from the first paint.
  if (splash_display_time() >= 0) {
    Timer1.setInterval(splash_display_time());
    Timer1.start();
  }
  centre_on_screen(this);
}

// Puts the logo under whichever reaches lower, the device picture or the last label, so that it
// overlaps neither. It relies on form_load having already placed and widened the labels.
void frm_splash::place_logo(bool device) {
  const double copyright_bottom = library::top(lb_copyright) + library::height(lb_copyright);
  if (device && library::top(pic_device) + library::height(pic_device) > copyright_bottom) {
    place_below(pic_logo, pic_device, lr_left, 1);
  } else {
    place_below(pic_logo, lb_copyright, lr_left, 1);
    // The labels start to the right of the device picture, so the logo is brought back to the
    // picture's left edge.
    if (device) set_left(pic_logo, library::left(pic_device));
  }
  const double copyright_right = library::left(lb_copyright) + library::width(lb_copyright);
  if (library::left(pic_logo) + library::width(pic_logo) > copyright_right) {
    fit_form(this, pic_logo, pic_logo);
  } else {
    // With the labels' right edge at 6675 and a logo 3135 wide, the logo moves right by (6675 -
    // 3135) / 2 = 1770 twips.
    set_left(pic_logo, library::left(pic_logo) + (copyright_right - library::width(pic_logo)) / 2);
    fit_form(this, lb_copyright, pic_logo);
  }
}

void frm_splash::showEvent(QShowEvent* e) {
  Form::showEvent(e);
  // Key presses go to the widget with the focus, and keyPressEvent needs them.
  setFocus(Qt::OtherFocusReason);
}

void frm_splash::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Escape) {
    // Stopped first, so that the timeout cannot unload the window a second time.
    Timer1.stop();
    unload();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace library
