// cfgpull downloads the instrument's configuration to a file; cfgpush builds
// this same source with ZELM_CFG_DIRECTION=upload and sends a file to it.
#include <QApplication>

#include "library/form.h"
#include "tools/cfgpull/frm_zelm.h"

#ifndef ZELM_CFG_DIRECTION
#define ZELM_CFG_DIRECTION download
#endif

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  library::init_application_style();
  QApplication::setQuitOnLastWindowClosed(false);
  return tools::cfgpull::run(tools::cfgpull::Direction::ZELM_CFG_DIRECTION);
}
