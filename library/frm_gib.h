#pragma once
// The window of the general message box (module gib): a prompt box, rows of
// buttons built from the button list, a progress strip and a countdown. The
// instance lives as long as the program; its controls are built at each
// load and dropped at each unload.

#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "library/form.h"

class QTextEdit;

namespace library {

class PictureBox;

// ---- The prompt and the button list, as pure steps ----------------------

// Escapes decoded; a blank after each line break doubled (LF first, then
// CR); line breaks at the end removed; vertical tabs deleted.
std::string normalise_prompt(const std::string& prompt);

// Back colours of an entry that are not a 0x00BBGGRR value.
constexpr int32_t kFaceColour = -2;   // the window's own face colour
constexpr int32_t kPlaceholder = -1;  // an invisible placeholder

struct ButtonEntry {
  std::string caption;
  std::string tool_tip;
  int32_t back_colour = kFaceColour;
  int32_t row = 0;
  int32_t font_style = 1;  // 1 bold, 2 italic
  bool disabled = false;
};

struct ButtonRow {
  std::string align;  // "", "?<", "?>" or "?."
  bool half_pitch = false;
};

struct ButtonList {
  std::vector<ButtonEntry> entries;
  std::vector<ButtonRow> rows;  // at least row 0
  int16_t focus_index = 0;      // the last "?!" entry, else 0
};

constexpr size_t kMaxButtonEntries = 100;
constexpr size_t kMaxButtonRows = 41;

// Splits the list at "|" (at most 100 parts, the last keeping the rest),
// drops empty parts and reads each entry's tool tip and markers. `random`
// draws one number in [0, 1) per entry for the "OKAY" caption.
ButtonList parse_button_list(const std::string& list, const std::function<double()>& random);

// The caption of a timed box's countdown: "<= 3.9 seconds left", "<= .5 seconds left".
std::string countdown_caption(int32_t tenths_left);

// ---- The window -----------------------------------------------------------

class frm_gib : public Form {
  Q_OBJECT
 public:
  frm_gib();

  void gmb_init(const std::string& prompt, const std::string& buttons, int32_t style, const std::string& title,
                const std::string& font_name, double wait, int32_t min_size, int32_t max_size);
  int32_t gmb_ret() const { return chosen_index_; }

  // Controls, valid while the window is loaded.
  QTextEdit* txt_mssga = nullptr;
  QTextEdit* txt_mssgb = nullptr;
  PictureBox* pic_timeline = nullptr;
  QTimer gibTimer1;
  std::vector<CommandButton*> btn_arr;

  // State a caller or a test may read.
  int32_t button_count() const { return button_count_; }
  int32_t tenths_left() const { return tenths_left_; }
  double font_size() const { return font_size_; }
  bool prompt_scrolls() const { return scrolls_; }
  const ButtonList& button_list() const { return list_; }

  // The random source of the "OKAY" draw (tests); nullptr restores the default.
  static void set_random(std::function<double()> random);

 protected:
  void form_load() override;
  void form_unload() override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Measures {
    std::vector<double> row_widths;
    double widest_row = 0;
    double row_height = 0;
    double rows_height = 0;
    double prompt_width = 0;
    double prompt_height = 0;
  };
  Measures measure() const;
  void fit_font_size();
  void build_buttons();
  void size_prompt_box(const Measures& ms);
  void apply_colour_scheme();
  void place_rows(const Measures& ms);
  void set_up_strip(const Measures& ms);

  void btn_arr_Click(int index);
  void copy_to_scroll_box();
  void Form_Resize();
  void focus_from_index(int16_t& index);
  void Form_Activate();
  void gibTimer1_Timer();

  // State, kept between boxes.
  int32_t chosen_index_ = -1;
  std::string prompt_;
  std::string buttons_;
  std::string title_;
  int32_t style_ = 0;
  int16_t focus_index_ = 0;
  std::string font_name_;
  int32_t tenths_left_ = 0;
  int32_t min_size_ = 6;
  int32_t max_size_ = 36;
  float strip_phase_ = 0;
  double strip_progress_ = 0;
  double strip_step_ = 0;
  int32_t button_count_ = 0;

  ButtonList list_;
  double font_size_ = 0;
  bool scrolls_ = false;
  bool resizing_ = false;
};

}  // namespace library
