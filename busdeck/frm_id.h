#pragma once
// The unit ID chooser: the user picks one ID letter to add a unit to the
// roster or to delete one from it. A pick counts only when that unit
// answers "VR"; otherwise the user is told and may pick again. The opener
// reads `new_id` after the modal show returns ("" after Cancel).

#include <QListWidget>
#include <string>

#include "library/form.h"

namespace busdeck {

// What the chooser reads of its opener when it loads.
class roster_source {
 public:
  virtual ~roster_source() = default;
  // True while the chooser is open for deleting, false for adding.
  virtual bool delete_id() const = 0;
  virtual std::string id_string() const = 0;
};

// The entries of the list: the roster's IDs for deleting; for adding "A" to
// "Z" and "a" to "z" without the roster's (case-sensitive).
std::string chooser_entries(bool deleting, const std::string& roster);

class frm_id : public library::Form {
  Q_OBJECT
 public:
  frm_id(QWidget* owner, const roster_source& source);

  const std::string& new_id() const { return new_id_; }

  QListWidget* ls_id = nullptr;
  library::CommandButton* btn_cancel = nullptr;

  // A pick of the entry at `row` (a click, also on the selected entry, or a
  // new selection by the keyboard).
  void ls_id_click(int row);
  void btn_cancel_click();

 protected:
  void form_load() override;
  // Tells a selection moved by the mouse (picked by its click) from one
  // moved by the keyboard (picked at once).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const roster_source& source_;
  std::string new_id_;
  bool loading_ = false;
  bool mouse_down_ = false;
};

}  // namespace busdeck
