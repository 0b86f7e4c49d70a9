/*
 * Makes configuration files for tests by saving from a simulated unit and reading the lines back
 * through the lister's own reader. The first download connects; later ones reuse that link.
 */
#include "tests/cfglist/sheet_fixture.h"

#include "cfglist/config_lines.h"
#include "link/config_file.h"

namespace cfglist_test {

std::string id_line(const std::string& identity, const std::string& codes, const std::string& port) {
  return "# ID:\"A\"  " + port + "  " + identity + "  " + codes;
}

std::vector<std::string> Download::download(const std::string& name) {
  if (!connected_) {
    connect();
    connected_ = true;
  }
  EXPECT_TRUE(zlink::save_configuration(path(name)));
  std::vector<std::string> lines;
  std::string error;
  EXPECT_TRUE(cfglist::read_config_lines(path(name), lines, error)) << error;
  return lines;
}

void Download::set_unit(const std::string& identity, const std::array<std::string, 3>& modules) {
  unit().set_identity(identity);
  for (int ch = 1; ch <= 3; ++ch) unit().set_module_type(ch, modules[static_cast<size_t>(ch - 1)]);
  // Dropping the link makes the next download connect again, so it meets the new identity and
  // modules.
  if (connected_) {
    zlink::disconnect_instrument();
    connected_ = false;
  }
}

}  // namespace cfglist_test
