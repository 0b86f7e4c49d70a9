#pragma once
// One row of the multi-unit front end's data file: the time since saving
// began, three fields for every unit of the roster in roster order, then
// the efficiency figures. A unit skipped in a cycle (Ignore in the link's
// failure box, or a reply without three fields) gives three empty fields,
// so every later field stays under its own column header.

#include <array>
#include <string>

namespace busdeck {

class data_row {
 public:
  // `elapsed_ms` since saving began, written as seconds "#.000".
  explicit data_row(double elapsed_ms);

  void add_field(const std::string& field) { text_ += "," + field; }
  void add_skipped_unit() { text_ += ",,,"; }

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace busdeck
