#pragma once
// The frame of the channel setup and calibration dialogs. Every dialog is a
// DialogFrame: it creates its controls in its constructor, registers those
// that edit a value, and fills them from the instrument when it loads.
//
//   class frm_x : public DialogFrame {
//    public:
//     explicit frm_x(QWidget* owner)
//         : DialogFrame(owner, {.per_channel = true, .caption_prefix = "Settings", .close_box = true}) {
//       txt_gain = new library::TextBox(this);
//       add_number_box(txt_gain, {.key = "FS", .rule = library::rule_above_0});
//       cb_flag = new QCheckBox(this);
//       add_editing(cb_flag);
//       connect(cb_flag, &QCheckBox::toggled, this, [this] { if (loaded_flag()) write_flags(); });
//     }
//    protected:
//     void load_controls() override;  // fill lists, query values (loaded flag false)
//     void lay_out() override;        // after the lock: rows, sizes, moves
//   };
//   frm_x dialog(main_window);
//   dialog.show_modal();  // the main window paused polling and selected the channel
//
// The load runs in this order: the edit lock is read once, the loaded flag
// cleared, n taken from `current_channel`; the registered controls enabled;
// `load_controls` (which may disable some); the loaded flag set; while
// locked every registered control disabled; the caption (the window widens
// when it needs that for it); `lay_out`; the height fitted one layout margin
// below the lowest visible control; the window centred on the screen. The design width is the dialog's to set (in its
// constructor, frame included).
//
// Leaving: "&Next Channel" sets `next_channel_requested` to 1 and closes,
// "E&xit" and the close box (where the dialog has one) close; `may_leave`
// may refuse any of them. Lists and option groups fire their handlers for
// changes made by the code too; an option group once per change.
//
// Writes: `write` sends one set command with `send_expect_ok` and does not
// look at the result. While the Edit menus are locked it sends nothing, and a
// dialog runs no calibration or adjustment step (`edits_unlocked`): reads,
// messages and selections go on as usual.
//
// A dialog never pauses polling, sends "T0" or "RS", or selects a channel:
// the main window does that around it.

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/form.h"
#include "library/gib.h"
#include "library/text_box.h"
#include "link/command_set.h"

namespace dialogs {

struct FrameOptions {
  // A dialog of one channel: n from `current_channel`, a "&Next Channel"
  // button, and the caption `channel_title` (caption_prefix).
  bool per_channel = true;
  // "" keeps the caption the dialog set in its constructor.
  std::string caption_prefix = "";
  // A title-bar close box, which closes like "E&xit".
  bool close_box = false;
  // F12 anywhere in the window shows the technical information.
  bool f12 = false;
};

// A number entry box: checked when it loses the focus and, when it passes,
// written as key & n & row letter & the value's text. A text still as read
// at load that fails the rule is left without a box and without a write.
struct NumberBox {
  std::string key = "";    // "HL", "CC"
  int32_t rule = library::rule_any;
  int row = -1;            // row of a row key (0 for "A"), -1 for none
  bool channel = true;     // the key takes the channel digit
  bool check_while_typing = false;  // red while the text fails
  float time_out = zlink::kDefaultTimeOut;
  // When set, called with the value in place of the usual write.
  std::function<void(float)> write = nullptr;
  // When set, called with the value after the usual write.
  std::function<void(float)> after_write = nullptr;
};

// How the user asked to leave.
enum class Leave { next, exit, close_box };

// The word to write for a field shown by a list or an option group: the
// selected index placed under the mask, or, with no selection (the value
// read had no entry), the field as read at load.
int32_t put_field_or_kept(int selected, int32_t word_read, int32_t mask);

// Option groups (the buttons of one frame): selecting an index outside the
// group clears it, so that it shows no selection.
void select_option(const std::vector<QRadioButton*>& group, int index);
// The index of the first selected option, -1 when none is.
int selected_option(const std::vector<QRadioButton*>& group);

// Lists: selecting an index outside the entries leaves no selection.
void select_entry(QListWidget* list, int index);
int selected_entry(const QListWidget* list);

class DialogFrame : public library::Form {
  Q_OBJECT
 public:
  DialogFrame(QWidget* owner, FrameOptions options);
  ~DialogFrame() override;

  library::CommandButton* btn_next = nullptr;  // per-channel dialogs only
  library::CommandButton* btn_exit;

  // The loaded flag: false while the dialog fills itself.
  bool loaded_flag() const { return loaded_flag_; }
  // The edit lock as read at load.
  bool edits_unlocked() const { return unlocked_; }
  // The channel taken at load (per-channel dialogs).
  int16_t channel() const { return n_; }

 protected:
  // Fills the fixed lists and queries every value shown (loaded flag false).
  virtual void load_controls() = 0;
  // Lays out what depends on the instrument (after the lock).
  virtual void lay_out() {}
  // Asked before the dialog closes; false keeps it open.
  virtual bool may_leave(Leave) { return true; }

  // Controls that edit a value: disabled while the Edit menus are locked.
  void add_editing(QWidget* control);
  template <class Control>
  void add_editing(const std::vector<Control*>& controls) {
    for (Control* c : controls) add_editing(c);
  }
  // Makes `box` a number box (select on focus, checks, the write). The box
  // is an editing control.
  void add_number_box(library::TextBox* box, NumberBox rules);

  // Handlers of the option that becomes selected (once per change, whether
  // the user or the code selected it) and of a list entry that is selected.
  // They run during the load too: test loaded_flag() before writing.
  void on_option_selected(const std::vector<QRadioButton*>& group, std::function<void(int)> handler);
  void on_entry_selected(QListWidget* list, std::function<void(int)> handler);

  // key & n ("HL" -> "HL2").
  std::string channel_key(std::string_view key) const;
  // A query of the dialog (0.2 s unless given).
  std::string read(const std::string& command, float t = zlink::kDefaultTimeOut);
  // A hex word: `hex_to_long` of the reply (a reply that is not hex ends
  // the program after its message).
  int32_t read_word(const std::string& command, float t = zlink::kDefaultTimeOut);
  // One set command; nothing while the Edit menus are locked.
  void write(const std::string& command, float t = zlink::kDefaultTimeOut);

  // Sets the height so that the client area ends one layout margin below
  // the lowest visible control.
  void fit_height();

  void form_load() override;
  void form_unload() override;
  bool close_requested() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct NumberEntry {
    library::TextBox* box;
    NumberBox rules;
    std::string text_at_load = "";
  };
  void leave(Leave how);
  void number_box_left(const NumberEntry& entry);
  void number_box_typed(const NumberEntry& entry);
  std::string number_command(const NumberBox& rules) const;

  FrameOptions options_;
  bool loaded_flag_ = false;
  bool unlocked_ = false;
  int16_t n_ = 0;
  std::vector<QWidget*> editing_;
  std::vector<std::unique_ptr<NumberEntry>> numbers_;
};

}  // namespace dialogs
