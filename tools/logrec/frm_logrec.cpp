/*
 * Records the instrument's continuous output into a numbered raw file and converts it to text at
 * exit. form_load() checks the version, opens the file and starts a one-shot timer whose tick
 * enters record(), a loop that stays on the stack for the session; the button and check box
 * handlers run nested in its event processing. Chunks reach take_chunk() from that loop or, around
 * command exchanges, through the link's stream sink. exit_requested ends the loop and leads to
 * exit_sequence(), while a refused mode goes through end_now() and sets ended_early_, which
 * callers must test.
 */
#include "tools/logrec/frm_logrec.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <iostream>

#include "library/files.h"
#include "library/folders.h"
#include "library/gib.h"
#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "library/number_format.h"
#include "library/numbers_dates.h"
#include "library/settings.h"
#include "library/text_values.h"
#include "link/command_set.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/words.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/serial_port.h"
#include "tools/logrec/convert.h"

namespace tools::logrec {

namespace {

const char* const kApp = "Ostrel";
const char* const kSection = "Logrec";
constexpr float kTimeOut = 0.2f;
// The microseconds figure in refresh_display() divides by a number derived from this count; change
// both together.
constexpr int kPassesPerRefresh = 5000;
constexpr int32_t kStateMachineBit = 0x2000;
const char* const kPattern1[] = {"SPA4000", "SPB4000", "SPC0100", "SPD0000"};
const char* const kStatTitles[] = {"Chars Saved", "Chars Read", "Chars Read / Sec", "microseconds / Loop"};

// Layout, in twips.
constexpr double kClientWidth = 5400;
constexpr double kRowHeight = 285;
constexpr double kButtonHeight = 375;
constexpr double kButtonWidth = 1935;
constexpr double kTitleWidth = 1935;
constexpr double kInfoWidth = 1455;

void say(const std::string& text, int32_t style = 0) {
  library::show_message_box(text, "OK", style, "", "Courier New", 0, 8, 36);
}

bool starts_ok(const std::string& reply) { return reply.rfind("OK", 0) == 0; }

}  // namespace

// Pads to four digits but never cuts: 7 gives "logrec0007.dat" and 12345 gives "logrec12345.dat".
std::string raw_file_path_of(const std::string& folder, int64_t number) {
  std::string digits = std::to_string(number);
  if (number >= 0 && digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return folder + "/logrec" + digits + ".dat";
}

int64_t highest_raw_number(const std::string& folder) {
  int64_t highest = 0;
  const QStringList names = QDir(QString::fromStdString(folder)).entryList({"logrec*.dat"}, QDir::Files);
  for (const QString& name : names) {
    int32_t value = 0;
    // Skips the six letters of "logrec", so "logrec0012.dat" is parsed from "0012.dat" and counts
    // as 12.
    library::parse_leading_int(name.mid(6).toStdString(), value, true);
    highest = std::max<int64_t>(highest, value);
  }
  return highest;
}

// A typed message wins over the boxes. Otherwise time with both channels gives "YC0" and channel 2
// alone "XC2"; the time stamp without a channel gives "", which means no output.
std::string stream_mode_of(bool time, bool chn1, bool chn2, const std::string& text) {
  if (!text.empty()) return text;
  const char* channels = chn1 && chn2 ? "C0" : chn1 ? "C1" : chn2 ? "C2" : "";
  if (*channels == 0) return "";
  return std::string(time ? "Y" : "X") + channels;
}

std::string without_control_characters(const std::string& text) {
  std::string out;
  // Without the cast, bytes above 127 would be negative where char is signed and would be dropped
  // as control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) out += c;
  return out;
}

// Builds the list without sending it. Options of 0x2005 come back as 5, with only the one bit
// cleared; then follow one "SP" command for each pattern word and sixty from "IA1A0000" to
// "OE3J0000", so four pattern words make 65 commands.
std::vector<std::string> clear_logic_io_commands(int32_t system_options, int pattern_words) {
  std::vector<std::string> commands{"SS" + library::to_hex(system_options & ~kStateMachineBit, 4)};
  for (int i = 0; i < pattern_words; ++i) commands.push_back(std::string("SP") + static_cast<char>('A' + i) + "0000");
  for (int n = 1; n <= 3; ++n)
    for (char r = 'A'; r <= 'J'; ++r)
      for (const char* key : {"IA", "OE"}) commands.push_back(key + std::to_string(n) + r + "0000");
  return commands;
}

frm_logrec::frm_logrec(QWidget* owner) : library::Form(owner) {
  setWindowTitle("Save data from Zelm");
  set_control_box(false);
  auto label = [this](const char* text, double points, bool bold, Qt::Alignment align) {
    auto* l = new QLabel(text, this);
    library::set_font(l, "MS Sans Serif", points, bold ? 1 : 0);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
  };
  lb_global_title = label("Channels/Data to save", 12, true, Qt::AlignHCenter);
  cb_time = new QCheckBox("Save time stamp", this);
  cb_chn = {new QCheckBox("Channel 1", this), new QCheckBox("Channel 2", this)};
  lb_mess = label("Message to send to Zelm (Overrides checkboxes)", 8.25, true, Qt::AlignHCenter);
  txt_mess = new library::TextBox(this);
  btn_setup = new library::CommandButton(this);
  btn_setup->setText("Set Logic I/O");
  btn_erase = new library::CommandButton(this);
  btn_erase->setText("Erase Data in File");
  lb_ins = label("TURN ON LOGIC INPUT 3 TO SAVE DATA TO DISK", 13.5, true, Qt::AlignHCenter);
  lb_ins->setWordWrap(true);
  lb_ins->hide();
  lb_data = label("", 8.25, false, Qt::AlignLeft);
  lb_data->setFrameStyle(QFrame::Box | QFrame::Plain);
  lb_title.push_back(label("", 8.25, false, Qt::AlignLeft));
  lb_info.push_back(label("", 8.25, false, Qt::AlignRight));
  btn_exit = new library::CommandButton(this);
  btn_exit->setText("E&xit");
  tmr_display = new QTimer(this);
  tmr_display->setInterval(200);
  // One shot is enough, because record() returns only when the session is over. Starting it from a
  // timer lets form_load() finish first.
  tmr_display->setSingleShot(true);
  connect(tmr_display, &QTimer::timeout, this, &frm_logrec::record);
  // Only a flag: the click is served inside record()'s loop, which must unwind by itself before
  // the exit sequence may run.
  connect(btn_exit, &QPushButton::clicked, this, [this] { exit_requested = true; });
  connect(btn_erase, &QPushButton::clicked, this, [this] { erase(); });
  connect(btn_setup, &QPushButton::clicked, this, [this] { set_up_logic_io(); });
  // toggled also fires when record() restores a saved tick, so restoring the settings already
  // sends the mode.
  for (QCheckBox* box : {cb_time, cb_chn[0], cb_chn[1]})
    connect(box, &QCheckBox::toggled, this, [this] {
      if (!exiting_) set_stream_mode();
    });
  connect(txt_mess, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Typing only locks the boxes. The message itself goes out at the next set_stream_mode(),
    // which the Set Logic I/O button leads to.
    for (QCheckBox* box : {cb_chn[0], cb_chn[1], cb_time}) box->setEnabled(text.isEmpty() && !exiting_);
  });
  lay_out();
}

// The controls centred in the client area: the designed width, or the
// width the caption needs (it names the file being written).
void frm_logrec::lay_out() {
  const double m = library::layout_margin() * 2;
  // Sets the client width by adding the frame; the width is then read back below, since the
  // caption may have made the window wider.
  library::set_width(this, library::width(this) - library::scale_width(this) + kClientWidth);
  const double inner = library::scale_width(this) - 2 * m;
  double y = m;
  library::set_bounds(lb_global_title, y, m, 360, inner);
  y += 360 + m;
  const double box_left = m + (inner - kButtonWidth) / 2;
  for (QCheckBox* box : {cb_time, cb_chn[0], cb_chn[1]}) {
    library::set_bounds(box, y, box_left, kRowHeight, kButtonWidth);
    y += kRowHeight;
  }
  y += m;
  library::set_bounds(lb_mess, y, m, kRowHeight, inner);
  y += kRowHeight;
  library::set_bounds(txt_mess, y, m, kRowHeight + 30, inner);
  y += kRowHeight + 30 + m;
  library::set_bounds(btn_setup, y, m + (inner - kButtonWidth) / 2, kButtonHeight, kButtonWidth);
  // The run view takes the place of the set-up view.
  double run_y = library::top(cb_time);
  library::set_bounds(btn_erase, run_y, m + (inner - kButtonWidth) / 2, kButtonHeight, kButtonWidth);
  run_y += kButtonHeight + m;
  library::set_bounds(lb_ins, run_y, m, 2 * 360, inner);
  run_y += 2 * 360 + m;
  library::set_bounds(lb_data, run_y, m, kRowHeight, inner);
  // The set-up view and the run view share this space, so the figures start below the taller of
  // the two.
  y = std::max(y + kButtonHeight, run_y + kRowHeight) + 2 * m;
  const double stats_left = m + (inner - kTitleWidth - kInfoWidth - m) / 2;
  // Four rows of figures (the last three made at load), one under another.
  for (size_t i = 0; i < lb_title.size() && i < lb_info.size(); ++i) {
    const double row_top = y + static_cast<double>(i) * kRowHeight;
    library::set_bounds(lb_title[i], row_top, stats_left, kRowHeight, kTitleWidth);
    library::set_bounds(lb_info[i], row_top, stats_left + kTitleWidth + m, kRowHeight, kInfoWidth);
  }
  // Room for four rows is kept even while one exists, so creating the others does not change the
  // height.
  y += 4 * kRowHeight + m;
  library::set_bounds(btn_exit, y, m + (inner - kButtonWidth) / 2, kButtonHeight, kButtonWidth);
  y += kButtonHeight + m;
  library::set_height(this, library::height(this) - library::scale_height(this) + y);
  library::centre_on_screen(this);
}

void frm_logrec::form_load() {
  tmr_display->stop();
  logic_io_programmed = false;
  zlink::connect_instrument();
  // Compared as a number: 10.2 is above 3.9.
  if (zlink::version_below(zlink::instrument_version(), zlink::gate::frequency_fixup)) {
    say("This program does not work with Zelm versions < 3.9");
    zlink::disconnect_instrument();
    status_ = 1;
    unload();
    return;
  }
  // Tops the figures up to four rows, the new ones aligned like the first.
  for (size_t i = lb_info.size(); i < 4; ++i) {
    lb_info.push_back(new QLabel(this));
    lb_info[i]->setAlignment(lb_info[0]->alignment());
    lb_title.push_back(new QLabel(this));
  }
  lay_out();
  for (size_t i = 0; i < 4; ++i) {
    lb_title[i]->setText(kStatTitles[i]);
    lb_title[i]->show();
    lb_info[i]->show();
  }
  std::string folder = library::get_setting(kApp, "Directories", "Data Directory", platform::program_folder());
  folder = library::writeable_dir(folder, "Logrec");
  chars_saved = 0;
  if (!open_raw_file(folder)) {
    say("No raw data file could be opened in " + (folder.empty() ? std::string("any folder") : folder) +
        ", so nothing will be recorded.");
    // The timer still starts below: record() then skips its loop and goes on to exit_sequence(),
    // which disconnects and unloads as usual.
    exit_requested = true;
  }
  show_run_controls(false);
  // Until this is set, set_stream_mode() only works out the mode and sends nothing.
  window_ready = true;
  tmr_display->start();
}

// The next number after the folder's highest; a name taken meanwhile moves
// on to the next, so an existing file is never emptied.
bool frm_logrec::open_raw_file(const std::string& folder) {
  if (folder.empty()) return false;
  for (int64_t number = highest_raw_number(folder) + 1;; ++number) {
    raw_file_path = raw_file_path_of(folder, number);
    // Claims the name by creating the file, so the open for output below can only empty a file
    // made by this run.
    const int error = platform::create_exclusive(raw_file_path);
    if (error == EEXIST) continue;
    setWindowTitle(QString::fromStdString("Saving data to " + raw_file_path));
    // Laid out again because the new caption may need a wider window.
    lay_out();
    if (error != 0) break;
    raw_file_number = library::open_file(raw_file_path, library::file_mode_output);
    if (raw_file_number != 0) return true;
    break;
  }
  return false;
}

void frm_logrec::show_run_controls(bool run) {
  for (QWidget* w : std::initializer_list<QWidget*>{lb_mess, txt_mess, cb_time, cb_chn[0], cb_chn[1], btn_setup})
    w->setVisible(!run);
  for (QWidget* w : std::initializer_list<QWidget*>{btn_erase, lb_ins, lb_data}) w->setVisible(run);
}

void frm_logrec::show_status_line(const std::string& text) {
  lb_ins->setText(QString::fromLatin1(text.c_str()));
  // Paints the text now, since the caller goes straight on to work that blocks.
  QCoreApplication::processEvents();
}

// Counts each chunk as read but as saved only when a file is open. exit_sequence() relies on
// chars_saved to choose between converting the file and deleting it.
void frm_logrec::take_chunk(const std::string& chunk) {
  chars_read += static_cast<int64_t>(chunk.size());
  last_chunk_ = chunk;
  if (raw_file_number == 0) return;
  library::print_line(raw_file_number, chunk, false);
  chars_saved += static_cast<int64_t>(chunk.size());
}

void frm_logrec::record() {
  tmr_display->stop();
  // Starting 5 ms back keeps the first measured interval above zero.
  double reference = library::clock_ms() - 5;
  last_chunk_.clear();
  chars_saved = 0;
  // In place before the boxes are restored, because their handlers exchange commands while records
  // may already be arriving.
  zlink::set_stream_sink([this](const std::string& chunk) { take_chunk(chunk); });
  int16_t lo = 0, hi = 1;
  // Each box that changes sends a mode of its own. With all three saved as ticked, the time box
  // sends a bare "ZZ" for want of a channel, channel 1 then sends "ZZYC1" and channel 2 "ZZYC0".
  cb_time->setChecked(library::get_int_setting(kApp, kSection, "TIME", 0, lo, hi) != 0);
  cb_chn[0]->setChecked(library::get_int_setting(kApp, kSection, "CHN1", 0, lo, hi) != 0);
  cb_chn[1]->setChecked(library::get_int_setting(kApp, kSection, "CHN2", 0, lo, hi) != 0);
  // Restored after the boxes; set earlier, the message would replace the mode in each of their
  // handlers.
  txt_mess->setText(QString::fromLatin1(
      without_control_characters(library::get_setting(kApp, kSection, "Message", "")).c_str()));
  QCoreApplication::processEvents();
  // The first rate then covers only what arrives in the loop, not the records taken during the
  // set-up above.
  read_at_refresh_ = chars_read;
  for (int pass = 0; !exit_requested;) {
    // Waiting data is taken at once; the pass rests on the port only when there is none, so an
    // idle loop does not spin.
    if (zlink::waiting_count() > 0)
      take_chunk(zlink::read_waiting());
    else if (platform::SerialPort* port = zlink::link_port())
      port->wait_readable(1);
    // Clicks and toggles are served here, so the file, the counters and exit_requested can change
    // between two passes.
    QCoreApplication::processEvents();
    if (++pass >= kPassesPerRefresh) {
      pass = 0;
      refresh_display(reference);
    }
  }
  // end_now() has already closed the file and the link, so the exit sequence must not follow it.
  if (!ended_early_) exit_sequence();
}

void frm_logrec::refresh_display(double& reference) {
  lb_data->setText(QString::fromLatin1(last_chunk_.c_str()));
  lb_info[0]->setText(QString::number(chars_saved));
  lb_info[1]->setText(QString::number(chars_read));
  const double now = library::clock_ms();
  // Avoids a division by zero. The reference stays as it is, so the next refresh covers the longer
  // interval.
  if (now == reference) return;
  // 600 characters in 250 ms show as 600 * 1000 / 250 = 2400 per second.
  lb_info[2]->setText(QString::fromStdString(
      library::format_number(static_cast<double>(chars_read - read_at_refresh_) * 1000 / (now - reference), "#####0")));
  // Milliseconds for 5000 passes, times 1000 and divided by 5000, leaves a division by 5: 250 ms
  // gives 50 microseconds a pass.
  lb_info[3]->setText(QString::fromStdString(library::format_number((now - reference) / 5, "##0.0")));
  reference = now;
  read_at_refresh_ = chars_read;
}

// Stops or switches the running output to match the boxes or the message. A refusal ends the
// program from in here, so callers that go on afterwards must test ended_early_.
void frm_logrec::set_stream_mode() {
  stream_mode = stream_mode_of(cb_time->isChecked(), cb_chn[0]->isChecked(), cb_chn[1]->isChecked(),
                               without_control_characters(txt_mess->text().toLatin1().toStdString()));
  if (!window_ready || ended_early_) return;
  // Locked during the exchange, so that another toggle cannot start a second one inside it.
  set_content_enabled(false);
  zlink::send_expect_ok("T0", kTimeOut);
  // The first records may follow the "OK" at once: the sink takes them.
  if (!stream_mode.empty()) zlink::set_stream_sink([this](const std::string& chunk) { take_chunk(chunk); });
  const std::string reply = zlink::query("ZZ" + stream_mode, kTimeOut);
  if (!starts_ok(reply)) {
    say("Error setting up ZZ command: " + reply, library::mb_scheme_red);
    end_now();
    return;
  }
  // A stopped output sends nothing more: replies are read as usual again.
  if (stream_mode.empty()) zlink::clear_stream_sink();
  set_content_enabled(true);
}

// The bare "ZZ": once it is answered "OK" no record follows.
void frm_logrec::stop_output() {
  // Without an "OK" the output may still be running, so the sink stays to take its records.
  if (zlink::send_expect_ok("ZZ", kTimeOut)) zlink::clear_stream_sink();
}

// Used twice: with false to clear and then program the logic at set-up, with true only to clear it
// at exit.
void frm_logrec::program_logic_io(bool clear_only) {
  // "SS" has a data reply, which the running output's records would hide.
  if (!clear_only || zlink::stream_sink_set()) stop_output();
  zlink::send_expect_ok("T0", kTimeOut);
  // Read before anything is cleared, because the new "SS" value is this one with a single bit
  // removed.
  const int32_t options = library::hex_to_long(zlink::query("SS", kTimeOut));
  const int words = zlink::pattern_word::word_count(zlink::instrument_version());
  for (const std::string& command : clear_logic_io_commands(options, words)) zlink::send_expect_ok(command, kTimeOut);
  if (!clear_only) {
    // Starts the output again that was stopped above; a refusal here has closed the link, so
    // nothing more may be sent.
    set_stream_mode();
    if (ended_early_) return;
    for (const char* command : kPattern1) zlink::send_expect_ok(command, kTimeOut);
    zlink::send_expect_ok("T1", kTimeOut);
  }
  // Tells exit_sequence() to clear the logic again before it disconnects.
  logic_io_programmed = true;
}

void frm_logrec::set_up_logic_io() {
  if (exiting_) return;
  std::string prompt = "This command erases all logic I/O stored in the Zelm!!";
  if (!txt_mess->text().isEmpty())
    prompt += "\r\n\r\nAlso, since the 'Message to send to Zelm' text box is not empty,\r\n"
              "    the data file WILL NOT be converted to engineering units";
  prompt += "\r\n\r\nAre you sure you want to do this?";
  // Index 1 is "Yes", the second button; any other answer leaves the instrument untouched.
  if (library::show_message_box(prompt, "No|Yes", 0, "", "Courier New", 0, 8, 36) != 1) return;
  program_logic_io(false);
  if (ended_early_) return;
  // The channel boxes and the message are read again at exit to decide on the conversion and its
  // fields, so they must go on matching what is being recorded.
  cb_chn[0]->setEnabled(false);
  cb_chn[1]->setEnabled(false);
  txt_mess->setEnabled(false);
  show_run_controls(true);
}

// Starts the same raw file afresh under its old name. If it cannot be reopened, the number is 0
// and take_chunk() counts later data as read only.
void frm_logrec::erase() {
  if (exiting_) return;
  library::close_file(raw_file_number);
  library::delete_file(raw_file_path);
  chars_saved = 0;
  chars_read = 0;
  // Reset along with chars_read; left at its old value, it would make the next rate negative.
  read_at_refresh_ = 0;
  raw_file_number = library::open_file(raw_file_path, library::file_mode_output);
}

// The output stops before the raw file closes, so what it sent up to the
// "OK" is kept.
void frm_logrec::exit_sequence() {
  // Set first, because the status lines below serve events and the handlers test this flag before
  // they act.
  exiting_ = true;
  for (QWidget* w : std::initializer_list<QWidget*>{btn_exit, btn_erase, btn_setup, cb_time, cb_chn[0], cb_chn[1],
                                                    txt_mess})
    w->setEnabled(false);
  stop_output();
  // Removed even if the stop was not answered, so the replies to the queries below are not taken
  // for records.
  zlink::clear_stream_sink();
  library::close_file(raw_file_number);
  // Zero marks the file as closed, so a late chunk is not written to it.
  raw_file_number = 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  lb_ins->show();
  show_status_line("EXITING...");
  QCoreApplication::processEvents();
  // Needs the link, as do the scale queries further down, so both come before the disconnect.
  if (logic_io_programmed) {
    show_status_line("RESETING LOGIC I/O...");
    program_logic_io(true);
  }
  std::string message;
  if (chars_saved != 0) {
    // A typed message may ask for fields the boxes do not describe, so such a recording stays as
    // raw data and no final message is shown.
    if (txt_mess->text().isEmpty()) {
      show_status_line("CONVERTING HEXADECIMAL DATA...");
      // Asked only now that the output has stopped, when records can no longer mix with the
      // replies.
      const std::string sc1 = zlink::query("SC1", kTimeOut), sc2 = zlink::query("SC2", kTimeOut);
      Layout layout{cb_time->isChecked(), cb_chn[0]->isChecked(), cb_chn[1]->isChecked()};
      setWindowTitle(QString::fromStdString("Writing " + text_path_of(raw_file_path)));
      const Conversion c = convert_data_file(raw_file_path, layout, sc1, sc2);
      message = c.error.empty() ? conversion_message(c) : c.error;
    }
  } else {
    show_status_line("DELETING EMPTY FILE " + raw_file_path + "...");
    // Nothing was saved, so the file is removed and its number becomes free for the next run.
    library::delete_file(raw_file_path);
  }
  show_status_line("CLOSING SERIAL PORT...");
  zlink::disconnect_instrument();
  show_status_line("WRITING REGISTRY ENTRIES...");
  // These are the values record() restores at the next start.
  library::save_setting(kApp, kSection, "TIME", cb_time->isChecked() ? "1" : "0");
  library::save_setting(kApp, kSection, "CHN1", cb_chn[0]->isChecked() ? "1" : "0");
  library::save_setting(kApp, kSection, "CHN2", cb_chn[1]->isChecked() ? "1" : "0");
  library::save_setting(kApp, kSection, "Message", without_control_characters(txt_mess->text().toLatin1().toStdString()));
  QApplication::restoreOverrideCursor();
  // Shown after the wait cursor is gone and before the window unloads.
  if (!message.empty()) say(message);
  unload();
}

// A refused "ZZ" set-up: the program ends at once, without the exit
// sequence; the raw file keeps what it received.
void frm_logrec::end_now() {
  // The flags come before the clean-up, because set_stream_mode(), its callers and record() are
  // still on the stack and test them as they return.
  ended_early_ = true;
  exit_requested = true;
  exiting_ = true;
  status_ = 1;
  zlink::clear_stream_sink();
  library::close_file(raw_file_number);
  raw_file_number = 0;
  zlink::disconnect_instrument();
  unload();
}

// Returns once the modal window has unloaded: 0 after the exit sequence, 1 when the version was
// too low or the mode was refused.
int run() {
  frm_logrec w;
  w.show_modal();
  return w.exit_status();
}

}  // namespace tools::logrec
