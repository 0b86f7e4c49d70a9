#pragma once
// While alive, the process runs in a German locale, whose decimal separator
// is ",": the C library's (as a program gets it from a German user's
// environment) and Qt's default locale. Both are restored afterwards.

#include <QLocale>
#include <string>

namespace zelm_test {

class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // False when the system has no German locale (scripts/setup generates
  // de_DE.UTF-8); Qt's default locale is German all the same.
  bool c_library_switched() const { return switched_; }

 private:
  std::string saved_c_;
  QLocale saved_qt_;
  bool switched_ = false;
};

}  // namespace zelm_test
