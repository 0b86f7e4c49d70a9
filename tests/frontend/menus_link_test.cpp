// The main window's entries that open the link's own windows (unit-ID
// chooser, remote keypad, edit lock) and the analog output sources, against
// the simulator, each window driven from a timer as a user would.

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>

#include "dialogs/frm_anachn.h"
#include "library/fingerprint.h"
#include "link/frm_id.h"
#include "link/frm_key.h"
#include "link/frm_password.h"
#include "link/passwordzelm.h"
#include "link/szelm.h"
#include "tests/frontend/menus_fixture.h"
#include "tests/support/scripted_messages.h"

namespace {

using Wire = std::vector<std::string>;
using zelm_test::when_shown;

class LinkMenus : public zelm_test::MainWindowFixture {
 protected:
  static bool contains(const Wire& wire, const std::string& command) {
    return std::find(wire.begin(), wire.end(), command) != wire.end();
  }
  // Types `entries` into the password dialog once it shows and presses OK.
  static void type_password(std::vector<std::string> entries) {
    when_shown<zlink::frm_password>([entries](zlink::frm_password* d) {
      for (size_t i = 0; i < entries.size(); ++i) d->txt_password[i]->setText(QString::fromLatin1(entries[i]));
      d->btn_ok->click();
    });
  }
  zelm_test::ScriptedMessages messages;  // a message box not scripted fails the test
};

TEST_F(LinkMenus, DifferentIdTalksToTheChosenUnitFromThenOn) {
  line.add_unit('B', sim::Edition::standard, {"RONK", "NONE", "NONE"});
  start();
  when_shown<zlink::frm_id>([](zlink::frm_id* chooser) {
    chooser->ls_id->setCurrentItem(chooser->ls_id->findItems("B", Qt::MatchExactly).value(0));
    chooser->btn_exit->click();
  });
  w->file_menu_clicked(7);  // "D&ifferent Zelm ID..."
  const Wire sent = wire();
  EXPECT_EQ(zlink::unit_id(), "B");
  const auto first_b = std::find_if(sent.begin(), sent.end(), [](const std::string& s) { return s[0] == 'B'; });
  ASSERT_NE(first_b, sent.end());
  EXPECT_EQ(*first_b, "BVR");
  for (auto it = first_b; it != sent.end(); ++it) EXPECT_EQ((*it)[0], 'B') << *it << " went to the old unit";
  EXPECT_TRUE(contains(sent, "BTY2"));  // the layout read the new unit's channels
  EXPECT_TRUE(w->channels[0].present);
  EXPECT_FALSE(w->channels[1].present);
  EXPECT_FALSE(w->channels[2].present);
  EXPECT_FALSE(w->mn_edit[1]->isVisible());
  EXPECT_TRUE(w->polling);
  cycle();
  EXPECT_TRUE(contains(received(), "BEC0"));
}

TEST_F(LinkMenus, KeyboardSendsItsKeysAndPollingResumes) {
  start();
  // One key, then Exit once the key has gone out, each while the keypad is
  // enabled (a key on the line disables it); given up after 30 s so the test
  // never hangs.
  int step = 0;
  bool gave_up = false;
  QElapsedTimer clock;
  clock.start();
  QTimer driver;
  driver.setInterval(60);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    zlink::frm_key* keypad = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* k = dynamic_cast<zlink::frm_key*>(top); k && k->isVisible()) keypad = k;
    if (!keypad) return;
    gave_up = clock.elapsed() > 30000;
    if (!gave_up && !(keypad->isEnabled() && (step == 0 || keypad->ring().empty()))) return;
    if (step++ == 0 && !gave_up)
      keypad->btn_key[4]->click();
    else
      keypad->btn_exit->click();
  });
  driver.start();
  w->file_menu_clicked(5);  // "&Keyboard..."
  driver.stop();
  EXPECT_FALSE(gave_up) << "the keypad was never enabled again";
  const Wire sent = wire();
  const auto asa = std::find(sent.begin(), sent.end(), "AASA");
  const auto key = std::find(sent.begin(), sent.end(), "AKYE");
  ASSERT_NE(asa, sent.end());
  ASSERT_NE(key, sent.end());
  EXPECT_LT(asa, key);
  EXPECT_TRUE(w->polling);
  EXPECT_TRUE(w->isVisible());
}

TEST_F(LinkMenus, LockAndChangePasswordGuardTheEntries) {
  library::save_setting("Ostrel", "Other", "Users Password Encrypted", library::text_fingerprint("first pass"));
  start();
  type_password({"first pass"});
  w->edit_menu_clicked(16);  // "Lock Edit Menus..."
  EXPECT_EQ(wire().front(), "AT0");
  EXPECT_FALSE(zlink::edit_menus_unlocked());
  EXPECT_TRUE(w->mn_edit[16]->isChecked());
  display_cycle();
  EXPECT_FALSE(w->mn_file[0]->isEnabled());   // Open
  EXPECT_FALSE(w->mn_edit[19]->isEnabled());  // Adjust Analog Outputs

  type_password({"first pass", "second pass", "second pass"});
  w->edit_menu_clicked(17);  // "Change Locking Password..." keeps the lock
  EXPECT_EQ(zlink::stored_password_fingerprint(), library::text_fingerprint("second pass"));
  EXPECT_FALSE(zlink::edit_menus_unlocked());

  messages.answer("Invalid Password entered", 0);
  type_password({"first pass"});
  w->edit_menu_clicked(16);  // the old password no longer unlocks
  EXPECT_FALSE(zlink::edit_menus_unlocked());
  EXPECT_TRUE(w->mn_edit[16]->isChecked());
  ASSERT_EQ(messages.shown().size(), 1u);

  type_password({"second pass"});
  w->edit_menu_clicked(16);
  EXPECT_TRUE(zlink::edit_menus_unlocked());
  EXPECT_FALSE(w->mn_edit[16]->isChecked());
  display_cycle();
  EXPECT_TRUE(w->mn_file[0]->isEnabled());
  EXPECT_TRUE(w->polling);
}

// A changed source leaves the adjustment pending: the wait box then sends
// "RS" after the dialog. Without a change nothing is adjusted.
TEST_F(LinkMenus, AnalogOutputsAdjustOnlyAfterAChange) {
  for (const bool change : {true, false}) {
    SCOPED_TRACE(change ? "source changed" : "nothing changed");
    start();
    when_shown<dialogs::frm_anachn>([change](dialogs::frm_anachn* d) {
      if (change) d->rb_chn1[1]->click();  // output 1 driven by CH2
      d->btn_exit->click();
    });
    w->edit_menu_clicked(20);  // "A&nalog Outputs..."
    const Wire sent = wire();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "AT0");
    EXPECT_EQ(contains(sent, "AA101"), change);
    EXPECT_EQ(contains(sent, "ARS"), change);
    if (change) {
      EXPECT_EQ(line.unit('A').param("A1"), "01");
      // "RS" comes after the dialog's last command and before the refresh.
      const auto rs = std::find(sent.begin(), sent.end(), "ARS");
      EXPECT_LT(std::find(sent.begin(), sent.end(), "AA101"), rs);
      EXPECT_TRUE(std::find(rs, sent.end(), "ATY1") != sent.end());
    }
    EXPECT_FALSE(dialogs::analog_adjust_pending);
    EXPECT_EQ(dialogs::config_modified, change);
    EXPECT_TRUE(w->polling);
    w.reset();
    zlink::disconnect_instrument();
    dialogs::config_modified = false;
  }
}

}  // namespace
