// The configuration lister: lists a configuration file on two printable sheets.
#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return 0;
}
