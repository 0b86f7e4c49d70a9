#include "link/password.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unordered_set>

#include "library/fingerprint.h"
#include "library/gib.h"
#include "library/layout_kit.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "link/frm_password.h"
#include "link/passwordzelm.h"
#include "link/technician.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_env.h"

namespace zlink {
namespace {

// The fingerprint of the delivered default password, which the program and
// its tests know by that alone.
const char* const kDefaultFingerprint = "150D23B245AA32CBBD662DAB6B6A4598";
// The tests' own password.
const char* const kPassword = "test pass 1";

// Plays steps on the password dialog while it is shown, one per tick.
class DialogScript {
 public:
  using Step = std::function<void(frm_password&)>;
  explicit DialogScript(std::deque<Step> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start(5);
  }
  ~DialogScript() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialog step(s) not played"; }

 private:
  void tick() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<frm_password*>(w);
      if (dialog && dialog->isVisible() && !steps_.empty()) {
        Step step = steps_.front();
        steps_.pop_front();
        step(*dialog);
        return;
      }
    }
  }
  std::deque<Step> steps_;
  QTimer timer_;
};

DialogScript::Step type(std::vector<std::string> entries, bool ok = true) {
  return [entries, ok](frm_password& d) {
    for (size_t i = 0; i < entries.size(); ++i) d.txt_password[i]->setText(QString::fromLatin1(entries[i]));
    (ok ? d.btn_ok : d.btn_cancel)->click();
  };
}

class EditLock : public zelm_test::TempEnv {
 protected:
  bool toggle_with(const std::string& password) {
    DialogScript script({type({password})});
    bool before = edit_menus_unlocked();
    toggle_edit_lock();
    return edit_menus_unlocked() != before;
  }
  static void use_own_password() {
    library::save_setting("Ostrel", "Other", "Users Password Encrypted", library::text_fingerprint(kPassword));
  }
  zelm_test::ScriptedMessages messages;  // any message box not scripted fails
};

TEST_F(EditLock, AFreshInstallationIsUnlockedWithTheDefaultPassword) {
  EXPECT_TRUE(edit_menus_unlocked());
  EXPECT_EQ(stored_password_fingerprint(), kDefaultFingerprint);
}

TEST_F(EditLock, ThePasswordLocksAndUnlocks) {
  use_own_password();
  EXPECT_TRUE(toggle_with(kPassword));
  EXPECT_FALSE(edit_menus_unlocked());
  EXPECT_TRUE(toggle_with(kPassword));
  EXPECT_TRUE(edit_menus_unlocked());
  // Nothing in the store holds the password as typed.
  for (const auto& [key, value] : library::get_all_settings("Ostrel", "Other"))
    EXPECT_EQ(value.find(kPassword), std::string::npos) << key;
}

TEST_F(EditLock, WrongPasswordOrCancelChangesNothing) {
  use_own_password();
  messages.answer("Invalid Password entered", 0);
  EXPECT_FALSE(toggle_with("guess"));
  EXPECT_EQ(messages.shown().at(0).prompt, "Invalid Password entered");
  DialogScript script({type({kPassword}, false)});
  toggle_edit_lock();
  EXPECT_TRUE(edit_menus_unlocked());
  EXPECT_EQ(messages.shown().size(), 1u);
}

TEST_F(EditLock, ANewProgramVersionStartsUnlocked) {
  save_lock_state(false, stored_password_fingerprint());
  EXPECT_FALSE(edit_menus_unlocked());
  // The state of another version is another key.
  library::save_setting("Ostrel", "Other", "Unlocked Password v" + library::version_text(), "");
  library::save_setting("Ostrel", "Other", "Unlocked Password v0.0.1", "ABC");
  EXPECT_TRUE(edit_menus_unlocked());
}

TEST_F(EditLock, AStateSavedWithAnotherPasswordReadsLocked) {
  save_lock_state(true, stored_password_fingerprint());
  library::save_setting("Ostrel", "Other", "Users Password Encrypted", library::text_fingerprint("other"));
  EXPECT_FALSE(edit_menus_unlocked());
  // An empty or absent lock state stays unlocked whatever the password.
  library::save_setting("Ostrel", "Other", "Unlocked Password v" + library::version_text(), "");
  EXPECT_TRUE(edit_menus_unlocked());
  library::delete_setting("Ostrel", "Other", "Unlocked Password v" + library::version_text());
  EXPECT_TRUE(edit_menus_unlocked());
}

TEST_F(EditLock, ChangePasswordKeepsTheLockState) {
  use_own_password();
  ASSERT_TRUE(toggle_with(kPassword));  // locked
  {
    DialogScript script({type({kPassword, "newpass", "newpass"})});
    change_password();
  }
  EXPECT_FALSE(edit_menus_unlocked());
  messages.answer("Invalid Password entered", 0);
  EXPECT_FALSE(toggle_with(kPassword));
  EXPECT_TRUE(toggle_with("newpass"));
  EXPECT_TRUE(edit_menus_unlocked());
}

TEST_F(EditLock, ChangeWithAWrongCurrentPasswordIsRefused) {
  messages.answer("Incorrect password entered", 0);
  DialogScript script({type({"wrong", "newpass", "newpass"})});
  change_password();
  EXPECT_EQ(stored_password_fingerprint(), kDefaultFingerprint);
}

TEST_F(EditLock, MismatchKeepsTheDialogOpenAndShortNeedsNo) {
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("Passwords are not the same!\r\nNOT changing password", platform::kOk)
      .answer("Password must be 3 characters minimum", platform::kYes)
      .answer("Password must be 3 characters minimum", platform::kNo);
  use_own_password();
  DialogScript script({type({kPassword, "abc", "abd"}), type({kPassword, "ab", "ab"}), type({kPassword, "ab", "ab"})});
  change_password();
  EXPECT_EQ(stored_password_fingerprint(), library::text_fingerprint("ab"));
}

TEST_F(EditLock, DialogRowsByMode) {
  std::vector<std::string> captions;
  size_t fields = 0;
  auto look = [&](frm_password& d) {
    captions.clear();
    fields = 0;
    for (QLabel* l : d.lb_title)
      if (l->isVisible()) captions.push_back(l->text().toStdString());
    for (auto* t : d.txt_password) fields += t->isVisible() && t->echoMode() == QLineEdit::Password;
    EXPECT_EQ(d.windowTitle().toStdString(), "Title");
    d.btn_cancel->click();
  };
  std::string a, b;
  {
    DialogScript script({look});
    EXPECT_FALSE(ask_password(a, "Title"));
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Enter password"}));
  EXPECT_EQ(fields, 1u);
  {
    DialogScript script({look});
    EXPECT_FALSE(ask_password_change(a, b, "Title"));
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Current password", "New password", "Retype New password"}));
  EXPECT_EQ(fields, 3u);
}

// The dialog lays itself out with a margin of 60 whatever margin an earlier
// window left in force (the splash screen leaves 244): captions in one
// column, each one margin below the one before; the fields in one column one
// margin right of them; OK under the captions, Cancel under the fields, and
// the window one margin beyond the first field and the OK button.
TEST_F(EditLock, DialogLayoutStartsFromItsOwnMargin) {
  using library::height;
  using library::left;
  using library::top;
  using library::width;
  constexpr double px = 15;  // one pixel at 96 dpi: lengths pass through whole pixels
  for (bool change_mode : {false, true}) {
    QWidget spot;
    library::place_at(&spot, 244, 0, 0);  // the margin the splash screen leaves behind
    bool looked = false;
    auto look = [&](frm_password& d) {
      looked = true;
      const size_t rows = change_mode ? 3 : 1;
      EXPECT_DOUBLE_EQ(library::layout_margin(), 60);
      EXPECT_NEAR(top(d.lb_title[0]), 60, px);
      EXPECT_NEAR(left(d.lb_title[0]), 60, px);
      for (size_t i = 0; i < rows; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(width(d.lb_title[i]), width(d.lb_title[0]), px);
        EXPECT_NEAR(height(d.lb_title[i]), height(d.txt_password[0]), px);
        EXPECT_NEAR(left(d.lb_title[i]), left(d.lb_title[0]), px);
        EXPECT_NEAR(left(d.txt_password[i]), left(d.lb_title[i]) + width(d.lb_title[i]) + 60, px);
        EXPECT_NEAR(top(d.txt_password[i]), top(d.lb_title[i]), px);
        if (i > 0) {
          EXPECT_NEAR(top(d.lb_title[i]), top(d.lb_title[i - 1]) + height(d.lb_title[i - 1]) + 60, px);
        }
      }
      QLabel* last_caption = d.lb_title[rows - 1];
      library::TextBox* last_field = d.txt_password[rows - 1];
      EXPECT_NEAR(top(d.btn_ok), top(last_caption) + height(last_caption) + 60, px);
      EXPECT_NEAR(left(d.btn_ok) + width(d.btn_ok) / 2, left(last_caption) + width(last_caption) / 2, px);
      EXPECT_NEAR(top(d.btn_cancel), top(last_field) + height(last_field) + 60, px);
      EXPECT_NEAR(left(d.btn_cancel) + width(d.btn_cancel) / 2, left(last_field) + width(last_field) / 2, px);
      EXPECT_NEAR(library::scale_width(&d), left(d.txt_password[0]) + width(d.txt_password[0]) + 60, px);
      EXPECT_NEAR(library::scale_height(&d), top(d.btn_ok) + height(d.btn_ok) + 60, px);
      d.btn_cancel->click();
    };
    std::string a, b;
    {
      DialogScript script({look});
      run_password_dialog(change_mode, a, b, "Layout");
    }
    EXPECT_TRUE(looked);
  }
}

// As shown: in change mode the three fields and their captions are one
// height, each caption centred on its field's row, and OK and Cancel level.
TEST_F(EditLock, ChangeModeRowsAndButtonsLineUpAsShown) {
  bool looked = false;
  auto look = [&](frm_password& d) {
    looked = true;
    const int field_height = d.txt_password[0]->height();
    EXPECT_EQ(field_height, d.txt_password[0]->sizeHint().height());
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(d.txt_password[i]->height(), field_height);
      EXPECT_EQ(d.lb_title[i]->geometry().top(), d.txt_password[i]->geometry().top());
      EXPECT_EQ(d.lb_title[i]->height(), field_height);
    }
    EXPECT_EQ(d.btn_ok->geometry().top(), d.btn_cancel->geometry().top());
    EXPECT_EQ(d.btn_ok->height(), d.btn_cancel->height());
    EXPECT_TRUE(d.btn_ok->isDefault());
    d.btn_cancel->click();
  };
  std::string a, b;
  {
    DialogScript script({look});
    run_password_dialog(true, a, b, "Change Password");
  }
  EXPECT_TRUE(looked);
}

// Where `bytes` hold a word of the default password's form (six lower-case
// letters) whose fingerprint is `fingerprint`; npos when they hold none.
size_t word_with_fingerprint(const std::string& bytes, const std::string& fingerprint) {
  auto lower = [&](size_t i) { return i < bytes.size() && bytes[i] >= 'a' && bytes[i] <= 'z'; };
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < bytes.size();) {
    if (!lower(i)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (lower(end)) ++end;
    if (end - i == 6) {
      const std::string word = bytes.substr(i, 6);
      if (seen.insert(word).second && library::text_fingerprint(word) == fingerprint) return i;
    }
    i = end;
  }
  return std::string::npos;
}

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PasswordScan, FindsAWordByItsFingerprint) {
  const std::string fp = library::text_fingerprint("abcdef");
  EXPECT_EQ(word_with_fingerprint("x = \"abcdef\";", fp), 5u);
  EXPECT_EQ(word_with_fingerprint("abcdefg Abcdef abcde", fp), std::string::npos) << "other words only";
}

// The default password is known to the program by its fingerprint alone:
// neither the built shared code nor any file of the sources and tests holds
// it as text.
TEST(PasswordScan, TheDefaultPasswordIsInNoFile) {
  for (const char* archive : {ZELM_LINK_ARCHIVE, ZELM_LIBRARY_ARCHIVE}) {
    const std::string bytes = contents(archive);
    ASSERT_GT(bytes.size(), 1000u) << archive;
    EXPECT_EQ(word_with_fingerprint(bytes, kDefaultFingerprint), std::string::npos) << archive;
  }
  size_t files = 0;
  const std::filesystem::path source(ZELM_SOURCE_DIR);
  for (auto it = std::filesystem::recursive_directory_iterator(source); it != decltype(it)(); ++it) {
    const std::string name = it->path().filename().string();
    // Build folders and the version history are not the sources.
    if (it->is_directory() && (name.rfind("build", 0) == 0 || name.rfind(".", 0) == 0)) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    ++files;
    EXPECT_EQ(word_with_fingerprint(contents(it->path()), kDefaultFingerprint), std::string::npos) << it->path();
  }
  EXPECT_GT(files, 100u) << "the sources were not found at " << source;
}

TEST_F(EditLock, LockSettingsOfAConfigurationFile) {
  const std::string v = library::version_text();
  EXPECT_TRUE(is_edit_lock_setting("Other", "Users Password Encrypted"));
  EXPECT_TRUE(is_edit_lock_setting("other", "UNLOCKED PASSWORD v" + v));
  EXPECT_TRUE(is_edit_lock_setting("Other", "Users Password v" + v));
  EXPECT_FALSE(is_edit_lock_setting("Other", "Users Password"));
  EXPECT_FALSE(is_edit_lock_setting("Directories", "Users Password Encrypted"));
}

}  // namespace
}  // namespace zlink
