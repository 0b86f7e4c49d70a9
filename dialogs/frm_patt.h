#pragma once
// The system patterns dialog: each pattern compares the sixteen logic I/O
// bits with match values under a care mask and drives logic outputs and
// internal matrix bits while it matches and while it does not. The edits
// stay in the buttons; "E&xit" writes every pattern word, and is the only
// way out (the window has no control box).

#include <QGroupBox>
#include <QLabel>
#include <cstdint>
#include <vector>

#include "dialogs/bit_grid.h"
#include "dialogs/dialog_frame.h"

namespace dialogs {

class frm_patt : public DialogFrame {
  Q_OBJECT
  BitGrid pd_{16};
  BitGrid po_{12};

 public:
  explicit frm_patt(QWidget* owner = nullptr);

  QGroupBox* fr_pd;
  QGroupBox* fr_po;
  std::vector<library::CommandButton*>& btn_pd = pd_.buttons;  // 16k + bit: "1", "0" or "-"
  std::vector<library::CommandButton*>& btn_po = po_.buttons;  // 12r + bit, rows 2k and 2k + 1
  std::vector<QLabel*>& lb_pd = pd_.row_labels;
  std::vector<QLabel*>& lb_po = po_.row_labels;
  std::vector<QLabel*>& lb_patdef = pd_.headings;
  std::vector<QLabel*>& lb_patout = po_.headings;
  std::vector<QLabel*>& lb_input_io_line_number = pd_.column_numbers;
  std::vector<QLabel*>& lb_output_io_line_number = po_.column_numbers;

  int pattern_count() const { return patterns_; }
  // The pattern words, 4k + j for word j of pattern k, as last read or collected.
  const std::vector<int32_t>& words() const { return words_; }

  void show_patterns();
  void collect_patterns();
  void write_patterns();

 protected:
  void load_controls() override;
  bool may_leave(Leave how) override;

 private:
  void set_captions();
  void read_patterns();
  void build_grids();
  void size_window();
  void set_tab_order();
  void definition_clicked(int index);
  void output_clicked(int index);

  int patterns_ = 0;
  bool state_machine_ = false;
  std::vector<int32_t> words_;
};

}  // namespace dialogs
