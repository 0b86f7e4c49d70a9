#pragma once
// The pulse counter calibration dialog (WEPI module): the full scale, the
// calibration point (a transducer value at a number of pulses) and the
// counter's eight options, each a list over a field of the channel's
// `cal_flags` word. Every write is followed by the recompute step "CL<n>A".
// The window has no close box: it closes by its two buttons only.

#include <QLabel>
#include <array>
#include <cstdint>
#include <vector>

#include "dialogs/dialog_frame.h"

namespace dialogs {

inline constexpr int kWepiLists = 8;

// The word written for the eight lists' entries (list i at element i): the
// fields alone, every other bit 0. An entry of -1 (the value read had no
// entry) keeps that field of `word_read`.
int32_t wepi_word(const std::array<int, kWepiLists>& entries, int32_t word_read);

class frm_wepi : public DialogFrame {
  Q_OBJECT
 public:
  explicit frm_wepi(QWidget* owner = nullptr);

  std::vector<QLabel*> lb_value;             // 0 Full Scale, 1 Xdcr Pulses, 2 Xdcr Value
  std::vector<library::TextBox*> txt_value;  // 0 FS, 1 CC A, 2 CC B
  std::vector<QLabel*> lb_unit;              // the channel's units
  QLabel* Label1;                            // "="
  // Element 0 at design; 1 to 7 made at load as its copies.
  std::vector<QLabel*> lb_wepi;
  std::vector<QListWidget*> ls_wepi;

 protected:
  void load_controls() override;
  bool may_leave(Leave how) override;

 private:
  void make_lists();
  void fill_lists();
  void size_and_place_lists();
  void place_buttons(double bottom);
  void read_values();
  void list_clicked();
  void write_counter_flags();
  void show_count_edge_or_direction();
  void enable_reset_position();

  int32_t word_read_ = 0;  // for fields whose value had no entry
};

}  // namespace dialogs
