// Stands in for the main front end in the hand-over tests: it writes to the
// file named by OSTREL_STUB_RECORD one line per argument ("arg:<text>"),
// the shared unit ID ("id:<letter>") and whether it could open COM1 for
// itself ("port:free" or "port:<error>"), then ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/serial_port.h"
#include "platform/settings_store.h"

int main(int argc, char** argv) {
  const char* record = std::getenv("OSTREL_STUB_RECORD");
  if (!record) return 2;
  std::string text;
  for (int i = 1; i < argc; ++i) text += std::string("arg:") + argv[i] + "\n";
  text += "id:" + platform::store::get("Ostrel", "Communications", "ID", "") + "\n";
  try {
    platform::SerialPort port;
    port.setCommPort(1);
    port.setPortOpen(true);
    port.setPortOpen(false);
    text += "port:free\n";
  } catch (const std::exception& e) {
    text += std::string("port:") + e.what() + "\n";
  }
  std::FILE* f = std::fopen(record, "wb");
  if (!f) return 3;
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return 0;
}
