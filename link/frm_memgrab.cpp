/*
 * A single timer tick runs the whole job in run_dump, which connects if necessary and has
 * dump_memory_range write one file per memory area. The two share the count of lines written,
 * which shows whether an area is complete. Cancel and a bad reply both end an area by moving
 * current_address_ past its end, so the loop needs no separate stop flag.
 */
#include "link/frm_memgrab.h"

#include <iterator>

#include "library/files.h"
#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/words.h"
#include "platform/boxes.h"
#include "platform/clock.h"
#include "platform/end_program.h"

namespace zlink {

namespace {

// The window caption while an area is read and its dump file, for the
// areas of instrument_memory_map in their order.
struct memory_dump {
  const char* caption;
  const char* file;
};
// Paired with instrument_memory_map by index. The assertion below checks only the number of
// entries, so the order must be kept by hand.
constexpr memory_dump kDumps[] = {
    {"Get RAM Memory", "memzelm.ram"}, {"Get EEPROM Memory", "memzelm.eeprom"}, {"Get Flash Memory", "memzelm.flash"}};
static_assert(std::size(kDumps) == instrument_memory_map.size());

constexpr int32_t kBytesPerLine = 16;
// Sixteen bytes at two hex digits each; a reply of another length counts as a failed read.
constexpr size_t kReplyLength = 32;
// Must stay above the last address of every area, or Cancel would make the loop jump instead of
// ending it.
constexpr int32_t kBeyondEveryArea = 128000;
constexpr int kProgressMaximum = 1000;

}  // namespace

std::string memory_dump_line(const std::string& address, const std::string& reply) {
  std::string text;
  // Takes two hex digits per step and ignores an odd one at the end. Address "0010" with reply
  // "41420D" gives "0010 41420D AB ", where the code 13 shows as a space.
  for (size_t i = 0; i + 1 < reply.size(); i += 2) {
    int32_t code = library::hex_to_long(reply.substr(i, 2));
    text += (code < 32 || code > 126) ? ' ' : static_cast<char>(code);
  }
  return address + " " + reply + " " + text;
}

frm_memgrab::frm_memgrab(QWidget* owner, float mm_time_out, bool byte_swap_step)
    : library::Form(owner), mm_time_out_(mm_time_out), byte_swap_step_(byte_swap_step) {
  setWindowTitle("Get Memory");
  library::set_font(this, "MS Sans Serif", 9.75, 0);
  btn_stop = new library::CommandButton(this);
  btn_stop->setText("&Cancel");
  lb_title = new QLabel("Address:", this);
  lb_title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lb_address = new QLabel(this);
  pb_dump = new QProgressBar(this);
  pb_dump->setTextVisible(false);
  btn_stop->setObjectName("btn_stop");
  lb_title->setObjectName("lb_title");
  lb_address->setObjectName("lb_address");
  pb_dump->setObjectName("pb_dump");
  tmr_start = new QTimer(this);
  tmr_start->setInterval(10);
  tmr_start->setSingleShot(true);
  connect(tmr_start, &QTimer::timeout, this, &frm_memgrab::run_dump);
  // Ends the area being read after the line in progress.
  connect(btn_stop, &QPushButton::clicked, this, [this] { current_address_ = kBeyondEveryArea; });
}

void frm_memgrab::form_load() {
  library::set_width(this, 4215);
  library::set_height(this, 1110);
  // Freezes the size just set, so it has to follow the two calls above.
  setFixedSize(size());
  library::set_bounds(btn_stop, 180, 180, 375, 1095);
  library::set_bounds(lb_title, 240, 1260, 255, 1395);
  library::set_bounds(lb_address, 240, 2700, 255, 1395);
  library::set_bounds(pb_dump, 720, 360, 255, 3375);
  library::centre_on_screen(this);
  tmr_start->start();
}

void frm_memgrab::run_dump() {
  // Remembers who opened the link: one that was already open is left open, and the program then
  // goes on after the dump.
  const bool connected_here = !is_connected();
  if (connected_here) {
    connect_instrument();
    if (byte_swap_step_) library::set_hex_byte_swap(version_reply().find('+') != std::string::npos);
  }
  bool whole = true;
  for (size_t i = 0; i < instrument_memory_map.size(); ++i) {
    const MemoryArea& area = instrument_memory_map[i];
    setWindowTitle(kDumps[i].caption);
    const int lines = dump_memory_range(kDumps[i].file, area.first, area.last);
    // The last address is inclusive, hence the 1. An area from 0 to 32767 has 32768 / 16 = 2048
    // lines.
    const int expected = (area.last - area.first + 1) / kBytesPerLine;
    if (lines == expected) continue;
    // An incomplete area is reported and the next one is still read, so Cancel skips one area and
    // not the whole dump.
    whole = false;
    platform::print_error("The " + std::string(area.name) + " area was not dumped whole: \"" + kDumps[i].file +
                          "\" holds " + std::to_string(lines) + " of its " + std::to_string(expected) + " lines");
  }
  if (connected_here) disconnect_instrument();
  unload();
  if (connected_here) platform::end_program(whole ? 0 : 1);
}

int frm_memgrab::dump_memory_range(const std::string& file_name, int32_t first, int32_t last) {
  // A file the user gave up opening is skipped: nothing is read for it.
  int file = library::open_file(file_name, library::file_mode_output, true);
  if (file == 0) return 0;
  int lines = 0;
  pb_dump->setRange(0, kProgressMaximum);
  pb_dump->setValue(0);
  // Scales the address range to the progress bar and needs last to be greater than first. For 0 to
  // 32767, address 16384 gives 500 and the final line, 32752, gives 999.
  const float step = static_cast<float>(kProgressMaximum) / static_cast<float>(last - first);
  // The counter is a member so that the Cancel handler can change it while the loop is running.
  for (current_address_ = first; current_address_ <= last; current_address_ += kBytesPerLine) {
    std::string address = library::to_hex(current_address_, 4);
    lb_address->setText(QString::fromLatin1("0x" + address));
    pb_dump->setValue(static_cast<int>(step * static_cast<float>(current_address_ - first)));
    std::string reply = query("mm" + address, mm_time_out_);
    if (reply.size() == kReplyLength) {
      library::print_line(file, memory_dump_line(address, reply), true);
      ++lines;
      platform::do_events();  // where a press of Cancel takes effect
    } else {
      platform::report_failure("Error in dump -- len(reply) = " + std::to_string(reply.size()));
      // Ends the loop after a bad reply. The lines already written stay in the file, and the short
      // count tells run_dump about the gap.
      current_address_ = last + 1;
    }
  }
  library::close_file(file);
  return lines;
}

}  // namespace zlink
