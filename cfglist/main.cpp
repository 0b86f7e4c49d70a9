// The configuration lister: a configuration file on two printable sheets.
#include <QApplication>

#include "cfglist/frm_cfglist_init.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  library::init_application_style();
  QApplication::setQuitOnLastWindowClosed(false);
  cfglist::frm_cfglist_init sheet;
  sheet.show_modeless();
  return QApplication::exec();
}
