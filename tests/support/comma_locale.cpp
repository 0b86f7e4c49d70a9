/*
 * Switches the C library's locale and Qt's default to German on construction and puts both back on
 * destruction.
 */
#include "tests/support/comma_locale.h"

#include <clocale>

namespace zelm_test {

CommaLocale::CommaLocale() {
  const char* current = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale may overwrite the string it returned.
  saved_c_ = current ? current : "C";
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    if (std::setlocale(LC_ALL, name)) {
      switched_ = true;
      break;
    }
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

CommaLocale::~CommaLocale() {
  std::setlocale(LC_ALL, saved_c_.c_str());
  QLocale::setDefault(saved_qt_);
}

}  // namespace zelm_test
