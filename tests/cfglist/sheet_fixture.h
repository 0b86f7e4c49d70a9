#pragma once
// Configuration files for the lister's tests: downloads from simulated
// units through the suite's own writer, and short hand-written files.

#include <string>
#include <vector>

#include "tests/support/instrument_fixture.h"

namespace cfglist_test {

// "# ID:" line as the suite writes it, for the identity and module codes.
std::string id_line(const std::string& identity, const std::string& codes,
                    const std::string& port = "COM1:38400,n,8,1");

// A simulated unit whose configuration the test downloads.
class Download : public zelm_test::InstrumentFixture {
 protected:
  // Downloads unit A's configuration into `name` and returns the file's lines.
  std::vector<std::string> download(const std::string& name = "current.zelm");
  sim::Unit& unit() { return line.unit('A'); }
  // Sets the identity and module types, then connects (or identifies again).
  void set_unit(const std::string& identity, const std::array<std::string, 3>& modules);

 private:
  bool connected_ = false;
};

}  // namespace cfglist_test
