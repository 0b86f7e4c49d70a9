#include "library/frm_gib.h"

#include <QEvent>
#include <QLocale>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <random>

#include "library/canvas.h"
#include "library/colour.h"
#include "library/gib.h"
#include "library/layout_kit.h"
#include "library/text_values.h"

namespace library {

// ---- Prompt and button list -------------------------------------------------

std::string normalise_prompt(const std::string& prompt) {
  std::string s = unescape_text(prompt);
  s = replace_text(s, "\n ", "\n  ");
  s = replace_text(s, "\r ", "\r  ");
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  s.erase(std::remove(s.begin(), s.end(), '\v'), s.end());
  return s;
}

namespace {

enum class MarkerKind { italic, disabled, focus, colour, placeholder, row };

struct Marker {
  const char* code;
  MarkerKind kind;
  int32_t colour;     // colour markers: 0x00BBGGRR
  const char* align;  // row markers
  bool half_pitch;
};

constexpr Marker kMarkers[] = {
    {"?/", MarkerKind::italic, 0, "", false},        {"?_", MarkerKind::disabled, 0, "", false},
    {"?!", MarkerKind::focus, 0, "", false},         {"?g", MarkerKind::colour, 0x00FF00, "", false},
    {"?y", MarkerKind::colour, 0x00FFFF, "", false}, {"?r", MarkerKind::colour, 0x0000FF, "", false},
    {"?b", MarkerKind::colour, 0xFF0000, "", false}, {"?i", MarkerKind::placeholder, 0, "", false},
    {"?<", MarkerKind::row, 0, "?<", false},         {"?>", MarkerKind::row, 0, "?>", false},
    {"?.", MarkerKind::row, 0, "?.", false},         {"? ", MarkerKind::row, 0, "", true},
};

const Marker* leading_marker(const std::string& text) {
  if (text.size() < 2) return nullptr;
  for (const Marker& m : kMarkers)
    if (text.compare(0, 2, m.code) == 0) return &m;
  return nullptr;
}

// Applies one marker to the entry being read (the `index`-th kept entry).
void apply_marker(const Marker& m, size_t index, ButtonEntry& entry, ButtonList& list) {
  switch (m.kind) {
    case MarkerKind::italic:
      entry.font_style |= font_italic;
      break;
    case MarkerKind::disabled:
      entry.disabled = true;
      break;
    case MarkerKind::focus:
      list.focus_index = static_cast<int16_t>(index);
      break;
    case MarkerKind::colour:
      entry.back_colour = m.colour;
      break;
    case MarkerKind::placeholder:
      entry.back_colour = kPlaceholder;
      break;
    case MarkerKind::row:
      // On the first entry a row code only sets row 0; later ones start a
      // new row (the table holds at most 41, further codes are ignored).
      if (index == 0)
        list.rows[0] = {m.align, m.half_pitch};
      else if (list.rows.size() < kMaxButtonRows)
        list.rows.push_back({m.align, m.half_pitch});
      break;
  }
}

}  // namespace

ButtonList parse_button_list(const std::string& text, const std::function<double()>& random) {
  ButtonList list;
  list.rows.push_back({});
  std::vector<std::string> parts(kMaxButtonEntries + 1);
  int count = split_text(text, "|", parts);
  for (int p = 0; p < count; ++p) {
    std::string rest = parts[static_cast<size_t>(p)];
    if (rest.empty()) continue;
    ButtonEntry entry;
    size_t tip = rest.find("?:");
    if (tip != std::string::npos) {
      entry.tool_tip = rest.substr(tip + 2);
      rest.erase(tip);
    }
    size_t index = list.entries.size();
    while (const Marker* m = leading_marker(rest)) {
      apply_marker(*m, index, entry, list);
      rest.erase(0, 2);
    }
    entry.caption = rest;
    if (random() < 0.01 && entry.caption == "OK") entry.caption = "OKAY";
    entry.row = static_cast<int32_t>(list.rows.size() - 1);
    list.entries.push_back(entry);
  }
  return list;
}

std::string countdown_caption(int32_t tenths_left) {
  int32_t whole = tenths_left / 10;
  std::string point = QLocale().decimalPoint().toLatin1().toStdString();
  return "<= " + (whole > 0 ? std::to_string(whole) : std::string()) + point + std::to_string(tenths_left % 10) +
         " seconds left";
}

// ---- The window -----------------------------------------------------------------

namespace {

std::function<double()>& random_source() {
  static std::function<double()> source;
  return source;
}

double default_random() {
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

struct ColourScheme {
  int32_t style;
  QColor prompt_back, prompt_text, window_back;
};

const ColourScheme kSchemes[] = {
    {mb_scheme_red, QColor(255, 0, 0), QColor(255, 255, 255), QColor(255, 0, 0)},
    {mb_scheme_yellow, QColor(255, 255, 0), QColor(0, 0, 0), QColor(255, 255, 0)},
    {mb_scheme_green, QColor(0, 255, 0), QColor(0, 0, 0), QColor(0, 255, 0)},
    {mb_scheme_light_red, QColor(255, 63, 63), QColor(255, 255, 0), QColor(255, 0, 0)},
};

// The prompt in the text box's own line breaks.
QString display_text(const std::string& prompt) {
  QString s = QString::fromLatin1(prompt);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QTextEdit* new_prompt_box(QWidget* parent) {
  auto* box = new QTextEdit(parent);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  box->setLineWrapMode(QTextEdit::NoWrap);
  box->setAcceptRichText(false);
  box->document()->setDocumentMargin(2);
  return box;
}

void set_text_box_border(QTextEdit* box, bool single) {
  box->setFrameShape(single ? QFrame::Box : QFrame::NoFrame);
  box->setLineWidth(1);
}

void set_text_box_alignment(QTextEdit* box, Qt::Alignment align) {
  QTextOption option = box->document()->defaultTextOption();
  option.setAlignment(align);
  option.setWrapMode(QTextOption::NoWrap);
  box->document()->setDefaultTextOption(option);
}

// Tenths of a second: the wait times 10, halves to the even number. A timed
// wait too short for one tenth still gets one tick, so that its box (which
// has no buttons) closes; a busy wait that short gives 0, a box without
// strip that its caller closes.
int32_t tenths_of(double wait) {
  if (std::isnan(wait)) return 0;
  double t = std::clamp(wait * 10, -2147483647.0, 2147483647.0);
  auto tenths = static_cast<int32_t>(std::nearbyint(t));
  if (tenths == 0 && wait > 0) return 1;
  return tenths;
}

}  // namespace

void frm_gib::set_random(std::function<double()> random) { random_source() = std::move(random); }

frm_gib::frm_gib() {
  setWindowTitle("GIB");
  gibTimer1.setInterval(102);
  connect(&gibTimer1, &QTimer::timeout, this, [this] { gibTimer1_Timer(); });
}

void frm_gib::gmb_init(const std::string& prompt, const std::string& buttons, int32_t style, const std::string& title,
                       const std::string& font_name, double wait, int32_t min_size, int32_t max_size) {
  prompt_ = normalise_prompt(prompt);
  buttons_ = buttons;
  style_ = style;
  title_ = title;
  font_name_ = font_name;
  tenths_left_ = tenths_of(wait);
  min_size_ = min_size <= 0 ? 6 : min_size;
  max_size_ = max_size <= 0 ? 36 : max_size;
  strip_phase_ = 0;
}

frm_gib::Measures frm_gib::measure() const {
  Measures ms;
  double m = layout_margin();
  ms.row_widths.assign(list_.rows.size(), 0.0);
  int32_t previous_row = -1;
  for (const ButtonEntry& e : list_.entries) {
    auto& w = ms.row_widths[static_cast<size_t>(e.row)];
    if (e.row == previous_row) w += m;
    w += text_width(this, "MM" + e.caption);
    previous_row = e.row;
  }
  for (double w : ms.row_widths) ms.widest_row = std::max(ms.widest_row, w);
  ms.row_height = 1.25 * text_height(this, "Mj");
  ms.rows_height = list_.entries.empty() ? 0 : (m + ms.row_height) * (list_.entries.back().row + 1);
  ms.prompt_width = text_width(this, prompt_);
  ms.prompt_height = text_height(this, prompt_);
  return ms;
}

// The largest size from the minimum up at which rows and prompt fit the
// screen; never below the minimum.
void frm_gib::fit_font_size() {
  double m = layout_margin();
  double border_height = library::height(this) - scale_height(this);
  double sw = screen_width(), sh = screen_height();
  int32_t size = min_size_;
  for (; size <= max_size_; ++size) {
    setFont(make_font(font_name_, size, font_bold));
    Measures ms = measure();
    bool fits = ms.widest_row <= 0.9 * sw && ms.prompt_width + m <= 0.9 * sw &&
                border_height + ms.prompt_height + 4 * m + ms.rows_height <= 0.85 * sh;
    if (!fits) break;
  }
  font_size_ = std::max(size - 1, min_size_);
}

void frm_gib::form_load() {
  // Step 1: a fresh window.
  gibTimer1.stop();
  chosen_index_ = -1;
  setWindowTitle(title_.empty() ? QString("GIB") : QString::fromLatin1(title_));
  focus_index_ = 0;
  scrolls_ = false;
  setPalette(QPalette());
  set_default_button(nullptr);
  set_cancel_button(nullptr);
  txt_mssga = new_prompt_box(this);
  txt_mssga->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txt_mssga->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txt_mssgb = new_prompt_box(this);
  txt_mssgb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txt_mssgb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txt_mssgb->hide();
  pic_timeline = new PictureBox(this);
  txt_mssga->setObjectName("txt_mssga");
  txt_mssgb->setObjectName("txt_mssgb");
  pic_timeline->setObjectName("pic_timeline");

  // Steps 2 and 3: the entries and their buttons.
  list_ = parse_button_list(buttons_, random_source() ? random_source() : default_random);
  button_count_ = (buttons_.empty() || style_ == mb_non_modal) ? 0 : static_cast<int32_t>(list_.entries.size());
  if (button_count_ == 0) list_ = ButtonList{{}, {ButtonRow{}}, 0};
  focus_index_ = list_.focus_index;
  show_button_item(this, btn_arr, 0)->hide();
  btn_arr[0]->setObjectName("btn_arr(0)");  // the later elements follow its name
  for (size_t i = 0; i < list_.entries.size(); ++i) {
    CommandButton* b = show_button_item(this, btn_arr, i);
    if (!list_.entries[i].tool_tip.empty()) set_tool_tip(b, list_.entries[i].tool_tip);
    connect(b, &QPushButton::clicked, this, [this, i] { btn_arr_Click(static_cast<int>(i)); });
  }

  // Steps 4 and 5: the font, then the prompt box at one margin in (which
  // also resets the layout margin to the default).
  fit_font_size();
  set_font(this, font_name_, font_size_, font_bold);
  copy_font(txt_mssga, this);
  place_at(txt_mssga, -1, -1, -1);

  Measures ms = measure();
  size_prompt_box(ms);
  apply_colour_scheme();
  place_rows(ms);
  set_fore_colour(this, fore_colour(txt_mssga));
  strip_progress_ = 0;
  set_up_strip(ms);

  txt_mssga->setPlainText(display_text(prompt_));
  if (scrolls_) copy_to_scroll_box();
  if (tenths_left_ != 0) gibTimer1.start();
}

// Steps 6 to 9: the prompt box and the window's first size.
void frm_gib::size_prompt_box(const Measures& ms) {
  double m = layout_margin();
  double border_width = library::width(this) - scale_width(this);
  double border_height = library::height(this) - scale_height(this);
  double sw = screen_width(), sh = screen_height();
  double box_width = std::max(ms.widest_row, ms.prompt_width + 3 * m);
  set_width(txt_mssga, box_width);
  set_height(txt_mssga, ms.prompt_height + 3 * m);

  double tallest = 0.85 * sh - (border_height + ms.rows_height + 2 * m);
  if (library::height(txt_mssga) > tallest) {
    set_height(txt_mssga, tallest);
    set_width(txt_mssga, library::width(txt_mssga) + 4 * m);
    scrolls_ = true;
  }
  if (border_width + box_width + 2 * m > sw) {
    set_width(txt_mssga, 0.9 * sw - 2 * m);
    set_height(txt_mssga, library::height(txt_mssga) + 4 * m);
    set_width(this, 2 * m + library::width(txt_mssga));
    scrolls_ = true;
  } else {
    set_width(this, border_width + box_width + 2 * m);
  }
  set_height(this, border_height + library::top(txt_mssga) + library::height(txt_mssga) + ms.row_height + 2 * m);
}

// Step 10: border, alignment and colours of the prompt box.
void frm_gib::apply_colour_scheme() {
  set_text_box_border(txt_mssga, style_ & mb_bordered);
  set_text_box_alignment(txt_mssga, (style_ & mb_centred) ? Qt::AlignHCenter : Qt::AlignLeft);
  int32_t scheme = style_ & 0xFFFFFF;
  for (const ColourScheme& s : kSchemes) {
    if (s.style != scheme) continue;
    set_back_colour(txt_mssga, s.prompt_back);
    set_fore_colour(txt_mssga, s.prompt_text);
    set_back_colour(this, s.window_back);
    return;
  }
  set_back_colour(txt_mssga, back_colour(this));
  set_fore_colour(txt_mssga, fore_colour(this));
}

// Steps 11 and 12: rows below the prompt box, buttons along their rows.
void frm_gib::place_rows(const Measures& ms) {
  double m = layout_margin();
  std::vector<double> row_top(list_.rows.size()), row_start(list_.rows.size());
  double y = library::top(txt_mssga) + library::height(txt_mssga) + m;
  for (size_t r = 0; r < list_.rows.size(); ++r) {
    const ButtonRow& row = list_.rows[r];
    row_top[r] = y;
    y += row.half_pitch ? (m + ms.row_height) / 2 : m + ms.row_height;
    if (row.align == "?<")
      row_start[r] = m;
    else if (row.align == "?>")
      row_start[r] = scale_width(this) - m - ms.row_widths[r];
    else
      row_start[r] = (library::width(this) - ms.row_widths[r]) / 2;
  }

  double x = 0;
  int32_t previous_row = -1;
  for (size_t i = 0; i < list_.entries.size(); ++i) {
    const ButtonEntry& e = list_.entries[i];
    CommandButton* b = btn_arr[i];
    if (e.row != previous_row) x = row_start[static_cast<size_t>(e.row)];
    previous_row = e.row;
    double w = text_width(this, "MM" + e.caption);
    set_bounds(b, row_top[static_cast<size_t>(e.row)], x, ms.row_height, w);
    copy_font(b, this);
    set_font(b, font_name_, font_size_, e.font_style);
    b->setText(QString::fromLatin1(e.caption));
    x += w + m;
    if (e.back_colour == kPlaceholder) {
      b->hide();
      set_back_colour(b, back_colour(this));
    } else {
      b->show();
      if (e.back_colour != kFaceColour) set_back_colour(b, bgr_colour(e.back_colour));
    }
    b->setEnabled(!e.disabled);
    if (list_.entries.size() == 1) {
      set_default_button(b);
      set_cancel_button(b);
    } else if (e.caption == "OK") {
      set_default_button(b);
    } else if (e.caption == "Cancel") {
      set_cancel_button(b);
    }
  }
}

// Step 14: the progress strip of timed and busy boxes.
void frm_gib::set_up_strip(const Measures& ms) {
  double m = layout_margin();
  if (tenths_left_ == 0) {
    pic_timeline->hide();
    return;
  }
  set_bounds(pic_timeline, library::top(txt_mssga) + library::height(txt_mssga) + m, m, ms.row_height / 2,
             ms.prompt_width + 3 * m);
  pic_timeline->set_border(true);
  pic_timeline->canvas().set_scale(0, 1, 1, -1);
  pic_timeline->show();
  strip_step_ = 1.0 / tenths_left_;
}

void frm_gib::copy_to_scroll_box() {
  txt_mssgb->setGeometry(txt_mssga->geometry());
  set_text_box_alignment(txt_mssgb, txt_mssga->document()->defaultTextOption().alignment());
  set_back_colour(txt_mssgb, back_colour(txt_mssga));
  txt_mssgb->setFrameShape(txt_mssga->frameShape());
  txt_mssgb->setPlainText(txt_mssga->toPlainText());
  txt_mssgb->setEnabled(txt_mssga->isEnabled());
  txt_mssgb->setReadOnly(txt_mssga->isReadOnly());
  copy_font(txt_mssgb, txt_mssga);
  txt_mssga->hide();
  txt_mssgb->show();
}

void frm_gib::form_unload() {
  gibTimer1.stop();
  // Hidden at once: a box shown again before the event loop deletes them
  // must not show them with its own.
  auto drop = [](QWidget* w) {
    if (!w) return;
    w->hide();
    w->deleteLater();
  };
  for (QWidget* w : std::initializer_list<QWidget*>{txt_mssga, txt_mssgb, pic_timeline}) drop(w);
  for (CommandButton* b : btn_arr) drop(b);
  btn_arr.clear();
  txt_mssga = txt_mssgb = nullptr;
  pic_timeline = nullptr;
  set_default_button(nullptr);
  set_cancel_button(nullptr);
}

void frm_gib::Form_Resize() {
  if (resizing_ || !is_loaded() || isMinimized() || isMaximized()) return;
  resizing_ = true;
  double m = layout_margin();
  QTextEdit* prompt = scrolls_ ? txt_mssgb : txt_mssga;
  double right = library::left(prompt) + library::width(prompt);
  const QWidget* low = tenths_left_ != 0 ? static_cast<QWidget*>(pic_timeline) : prompt;
  double bottom = library::top(low) + library::height(low);
  for (size_t i = 0; i < list_.entries.size(); ++i) {
    right = std::max(right, library::left(btn_arr[i]) + library::width(btn_arr[i]));
    bottom = std::max(bottom, library::top(btn_arr[i]) + library::height(btn_arr[i]));
  }
  set_height(this, (library::height(this) - scale_height(this)) + bottom + m);
  set_width(this, (library::width(this) - scale_width(this)) + right + m);
  centre_on_screen(this);
  resizing_ = false;
}

void frm_gib::focus_from_index(int16_t& index) {
  if (button_count_ <= 0) return;  // a box without buttons: nobody gets the focus
  int32_t start = index < 0 ? 0 : index % button_count_;
  for (int32_t k = 0; k < button_count_; ++k) {
    int32_t i = (start + k) % button_count_;
    CommandButton* b = btn_arr[static_cast<size_t>(i)];
    if (b->isEnabled() && b->isVisibleTo(this)) {
      b->setFocus(Qt::OtherFocusReason);
      index = static_cast<int16_t>(i);
      return;
    }
  }
}

void frm_gib::Form_Activate() {
  if (is_loaded()) focus_from_index(focus_index_);
}

void frm_gib::showEvent(QShowEvent* e) {
  Form::showEvent(e);
  Form_Resize();
  Form_Activate();
}

void frm_gib::resizeEvent(QResizeEvent* e) {
  Form::resizeEvent(e);
  if (isVisible()) Form_Resize();
}

bool frm_gib::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  return Form::event(e);
}

void frm_gib::btn_arr_Click(int index) {
  chosen_index_ = index;
  close_message_box();
}

void frm_gib::gibTimer1_Timer() {
  if (!is_loaded()) return;
  if (tenths_left_ > 0) {
    --tenths_left_;
    if (!message_box_has_title()) setWindowTitle(QString::fromLatin1(countdown_caption(tenths_left_)));
    if (tenths_left_ >= 1) {
      fill_box(pic_timeline, 0, 0, strip_progress_, 1, 0);
      strip_progress_ += strip_step_;
    } else {
      chosen_index_ = 0;
      close_message_box();
    }
    return;
  }
  if (strip_phase_ > 1) strip_phase_ -= 1;
  if (strip_phase_ <= 0.5)
    fill_box(pic_timeline, 0, 0, 2 * strip_phase_, 1, colour_bgr(fore_colour(this)));
  else
    fill_box(pic_timeline, 0, 0, 2 * (strip_phase_ - 0.5), 1, colour_bgr(back_colour(this)));
  strip_phase_ += static_cast<float>(1.0 / std::abs(static_cast<double>(tenths_left_)));
}

}  // namespace library
