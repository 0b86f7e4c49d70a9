#pragma once
// The memory dump window: reads the instrument's RAM, EEPROM and flash, 16
// bytes per "mm" query, into the text files "memzelm.ram", "memzelm.eeprom"
// and "memzelm.flash" in the current folder, showing the address being read
// and the progress. It starts by itself once shown and closes when done;
// opened without a connection, it connects first and ends the program after,
// with status 1 when an area could not be dumped whole (each such area is
// named on standard error).
// Each file is written under a temporary name and renamed when complete, so
// a link planted under a dump file's name is replaced, never followed.

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <cstdint>
#include <string>

#include "library/form.h"

namespace zlink {

// One line of a dump file: the address, the 32 hex digits as received, and
// each byte as its character (a blank outside 32 to 126).
std::string memory_dump_line(const std::string& address, const std::string& reply);

class frm_memgrab : public library::Form {
  Q_OBJECT
 public:
  // `mm_time_out`: the time-out of each "mm" query (0.2 s in the main front
  // end). `byte_swap_step`: set the hex byte swap from the identity after
  // connecting (the memory dump tool has no such step).
  explicit frm_memgrab(QWidget* owner = nullptr, float mm_time_out = 0.2f, bool byte_swap_step = true);

  library::CommandButton* btn_stop;
  QLabel* lb_title;
  QLabel* lb_address;
  QProgressBar* pb_dump;
  QTimer* tmr_start;

  // Dumps one area into one file (skipped when the file cannot be opened);
  // the number of lines written.
  int dump_memory_range(const std::string& file, int32_t first, int32_t last);

 protected:
  void form_load() override;

 private:
  void run_dump();

  int32_t current_address_ = 0;
  float mm_time_out_;
  bool byte_swap_step_;
};

}  // namespace zlink
