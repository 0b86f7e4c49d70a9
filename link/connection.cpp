/*
 * Brings the serial link up, identifies the instrument and keeps what was learned for later
 * callers. connect_instrument opens the port, asks for the identity up to four times, then reads
 * the three module types; a failure leads through the setup dialog into another pass. Reply,
 * version, tick rate, module types and current channel live in file-level variables that the small
 * accessors return. select_channel has to run before current_module_type and channel_title can
 * reflect a module. The display step calculation at the end uses none of this state.
 */
#include "link/connection.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "library/number_text.h"
#include "link/command_set.h"
#include "link/frm_commzelm.h"
#include "link/modelzelm.h"
#include "link/profile.h"
#include "link/rs232.h"
#include "link/szelm.h"
#include "link/words.h"
#include "platform/boxes.h"
#include "platform/end_program.h"

namespace zlink {

namespace {

constexpr int kIdentifyTries = 4;
constexpr double kTickRate = 2000;
constexpr double kPlusTickRate = 7812.5;
constexpr double kPlusVersionAddend = 7;

std::string g_version_reply;
// Empty unless the last identification was accepted; the version gates then read it as 0.
std::string g_version;
double g_tick_rate = kTickRate;
// Filled by connect_instrument, channel n at index n - 1; a disconnect leaves the entries as they
// are.
std::array<std::string, 3> g_types = {module_code::kNone, module_code::kNone, module_code::kNone};
int16_t g_channel = 1;
std::string g_channel_type;
SetupDialog g_setup_dialog;

std::string com_text() { return "COM" + std::to_string(port_number()); }

// The port is taken by another open of this program: ask for another port.
void ask_for_another_port() {
  std::string text = com_text() + " is already open\r\n\r\nPlease select another COM port";
  if (platform::message_box(text, platform::kRetryCancel | platform::kIconExclamation, "") != platform::kRetry)
    platform::end_program(1);
  show_setup_dialog();
  // The port belongs to the setup dialog's lifetime: once the user has been
  // through the dialog the old port is closed, so the next pass opens the
  // chosen one instead of finding the same open port again and again.
  disconnect_instrument();
}

// The advice depends on the exact wording of the error, so that text must stay in step with what
// open_link_port returns.
void report_open_failure(const std::string& error) {
  std::string text = "Error opening " + com_text() + ":" + error;
  if (error == "Invalid port number")
    platform::message_box(text + "\r\n\r\nChange the Port number to a valid COM port number",
                          platform::kOkOnly | platform::kIconExclamation, "");
  else
    platform::message_box(text + "\r\nVerify settings on Model Zelm series", platform::kOkOnly, "");
  show_setup_dialog();
}

void warn_if_old_firmware() {
  if (!version_below(g_version, gate::min_supported)) return;
  std::string text =
      "This frontend may not work with versions < 1.2\r\nPlease upgrade your software.\r\n"
      "Do you want to proceed anyway?";
  if (platform::message_box(text, platform::kYesNo | platform::kIconExclamation, "") == platform::kNo)
    platform::end_program(1);
}

}  // namespace

// Reads the reply by position: "Model Z", a digit at index 7, then at index 9 either an edition
// character listed in the profile or the start of " v". The number begins at index 11 without an
// edition and at 12 with one. A "+" edition adds 7, so 1.3 becomes version 8.3; its tick rate is
// set before the version is checked and thus survives a refusal.
Identity parse_identity(const std::string& reply) {
  Identity id;
  if (reply.size() < 14 || reply.size() > 16 || reply.compare(0, 7, "Model Z") != 0) return id;
  if (reply[7] < '0' || reply[7] > '9') return id;
  char edition = reply[9];
  size_t marker = 9;
  double addend = 0;
  if (edition != '\0' && std::string_view(profile().editions).find(edition) != std::string_view::npos) marker = 10;
  if (edition == '+') {
    addend = kPlusVersionAddend;
    id.tick_rate = kPlusTickRate;
    id.plus = true;
  }
  if (reply.compare(marker, 2, " v") != 0) return id;
  std::optional<double> number = library::parse_number(reply.substr(marker + 2));
  if (!number || !std::isfinite(*number)) return id;
  id.version = library::number_text(addend + *number);
  id.accepted = true;
  return id;
}

void set_setup_dialog(SetupDialog dialog) { g_setup_dialog = std::move(dialog); }

// A registered dialog takes precedence, even with nobody at the screen.
void show_setup_dialog() {
  if (g_setup_dialog) {
    g_setup_dialog();
    return;
  }
  // Nobody at the screen can choose another port: the program ends instead.
  if (platform::unattended()) {
    platform::print_error("No Model Zelm series instrument reached on " + com_text() + " (" + baud_text() +
                          " baud, unit ID \"" + unit_id() + "\"), and nobody is at the screen to choose another port");
    platform::end_program(1);
  }
  frm_commzelm dialog;
  dialog.show_modal();
}

bool identify_instrument() {
  // Cleared first so that the test below sees only a failure of this exchange.
  set_link_error("");
  std::string reply = send_and_read(unit_id() + "VR", profile().identify_time_out);
  g_version_reply = reply;
  g_version.clear();
  // A failed exchange is refused before the reply is looked at, so it leaves
  // the tick rate at 2000 even when what arrived names the "+" edition.
  if (!link_error().empty()) {
    g_tick_rate = kTickRate;
    return false;
  }
  Identity id = parse_identity(reply);
  g_tick_rate = id.tick_rate;
  if (!id.accepted) return false;
  g_version = id.version;
  return true;
}

// The loop's one return follows an accepted identity.
void connect_instrument() {
  load_comm_settings();
  for (;;) {
    platform::SerialPort& port = link_serial_port();
    if (port.PortOpen()) {
      ask_for_another_port();
      continue;
    }
    for (std::string error = open_link_port(port); !error.empty(); error = open_link_port(port))
      report_open_failure(error);
    bool identified = false;
    for (int i = 0; i < kIdentifyTries && !identified; ++i) identified = identify_instrument();
    if (identified) {
      warn_if_old_firmware();
      for (int n = 1; n <= 3; ++n)
        g_types[static_cast<size_t>(n - 1)] = query(channel_command("TY", n), profile().type_time_out);
      return;
    }
    // Closed before the dialog, or the next pass would find the port open and ask for another one.
    disconnect_instrument();
    show_setup_dialog();
  }
}

void disconnect_instrument() {
  if (platform::SerialPort* port = link_port()) close_port(*port);
  set_link_open(false);
  release_link_port();
}

// The middle test keeps the last one from going through a null port.
bool is_connected() { return link_open() && link_port() && link_port()->PortOpen(); }

std::string version_reply() { return g_version_reply; }
std::string instrument_version() { return g_version; }
// Looks at the raw reply, so it can be true although the identity was refused and the version is
// empty.
bool is_plus_model() { return g_version_reply.size() >= 10 && g_version_reply[9] == '+'; }
double tick_rate() { return g_tick_rate; }

// Asks the instrument anew and keeps the answer apart from the types read at connect, which
// channel_module_type returns.
void select_channel(int16_t n) {
  g_channel = n;
  g_channel_type = query(channel_command("TY", n), kDefaultTimeOut);
}

int16_t current_channel() { return g_channel; }
std::string current_module_type() { return g_channel_type; }

std::string channel_module_type(int n) {
  if (n < 1 || n > 3) return module_code::kNone;
  return g_types[static_cast<size_t>(n - 1)];
}

std::string channel_title(const std::string& prefix) {
  return prefix + " CH" + std::to_string(g_channel) + ": " + module_title(g_channel_type);
}

double display_resolution(double fs, int16_t k, int32_t digits) {
  if (k < 0) return 0;
  // Written as a negation so that NaN also leaves here, before the logarithm.
  if (!(fs > 0)) return 1 / std::pow(10.0, digits + 1);
  if (k >= 7) return fs / std::pow(10.0, digits + 1);
  double e = std::floor(std::log10(fs));
  double p = std::pow(10.0, e - digits);
  // Halved because the first pass doubles it again.
  double m = fs / std::pow(10.0, e) / 2;
  for (int pass = 0; pass <= k; ++pass) {
    m *= 2;
    // The limits are the geometric means of neighbouring steps: 1 and 2, 2 and 5, 5 and 10.
    if (m < std::sqrt(2.0)) {
      m = 1;
    } else if (m < std::sqrt(10.0)) {
      m = 2;
    } else if (m < std::sqrt(50.0)) {
      m = 5;
    } else {
      // Carries into the next decade: 5 doubles to 10, which becomes 1 with p ten times larger.
      p *= 10;
      m = 1;
    }
  }
  return p * m;
}

}  // namespace zlink
