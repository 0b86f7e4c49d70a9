#include "library/splash.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "library/frm_splash.h"
#include "library/layout_kit.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "tests/support/temp_env.h"

namespace {

using namespace library;
namespace fs = std::filesystem;

class Splash : public zelm_test::TempEnv {
 protected:
  void SetUp() override {
    TempEnv::SetUp();
    set_command_line_for_test(&args);
    saved_cwd = fs::current_path();
    fs::create_directories(path("work/run"));
    fs::current_path(path("work/run"));
  }
  void TearDown() override {
    fs::current_path(saved_cwd);
    set_command_line_for_test(nullptr);
    TempEnv::TearDown();
  }
  void set_args(std::vector<std::string> a) {
    args = std::move(a);
    set_command_line_for_test(&args);
  }
  void store_time(const std::string& text) { save_setting("QEL-Shared", "Splash", "Display-Time-ms", text); }

  // Shows the splash; `act` runs on it once it is up (then it must close it),
  // and a guard closes it after 5 s so that a broken test cannot hang.
  bool show(int32_t time_ms, const std::function<void(frm_splash&)>& act, const std::string& device = "device-x",
            const std::string& logo = "logo-x") {
    bool seen = false;
    QTimer start;  // stops with this call, so it never acts on a later splash
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] {
      frm_splash* s = frm_splash::shown();
      if (s && !s->isVisible()) return start.start(10);  // still loading (its layout yields)
      if (s) {
        seen = true;
        act(*s);
      }
    });
    start.start(30);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      if (frm_splash* s = frm_splash::shown()) s->unload();
    });
    guard.start(5000);
    show_splash("Ostrel", "Windows Interface Software\r\nfor the Model Zelm Series", device, logo, time_ms);
    return seen;
  }

  std::vector<std::string> args;
  fs::path saved_cwd;
};

void press_space(frm_splash& s) { QTest::keyClick(&s, Qt::Key_Space); }

TEST_F(Splash, NoLogoAnywhereInTheCommandLineShowsNothing) {
  set_args({"-x", "a-nologob"});
  EXPECT_FALSE(show(0, press_space));
  EXPECT_EQ(get_setting("QEL-Shared", "Splash", "Display-Time-ms", "<absent>"), "<absent>");  // nothing read or stored
  set_args({"-NOLOGO"});
  EXPECT_TRUE(show(0, press_space));
}

TEST_F(Splash, DisplayTimeComesFromTheSharedSetting) {
  EXPECT_TRUE(show(0, [](frm_splash& s) {
    EXPECT_EQ(s.Timer1.interval(), 3000);
    EXPECT_TRUE(s.Timer1.isActive());
    press_space(s);
  }));
  EXPECT_EQ(get_setting("QEL-Shared", "Splash", "Display-Time-ms", ""), "3000");

  struct Case {
    const char* stored;
    int32_t time;
  } cases[] = {{"25000", 10000}, {"abc", 0}, {"-5", 0}, {"0", 0}, {"2.5", 2}};
  for (const auto& c : cases) {
    store_time(c.stored);
    show(0, press_space);
    EXPECT_EQ(splash_display_time(), c.time) << c.stored;
    EXPECT_EQ(get_setting("QEL-Shared", "Splash", "Display-Time-ms", ""), c.stored);  // kept as it was
  }
  store_time("25000");
  EXPECT_TRUE(show(20000, [](frm_splash& s) {
    EXPECT_EQ(s.Timer1.interval(), 20000);  // an argument is not capped
    press_space(s);
  }));
}

TEST_F(Splash, ATimedSplashClosesItselfAndKeysCloseItAtOnce) {
  QElapsedTimer t;
  t.start();
  show(150, [](frm_splash&) {});
  EXPECT_LT(t.elapsed(), 2000);
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Space}) {
    t.restart();
    show(4000, [key](frm_splash& s) {
      QTest::keyClick(&s, Qt::Key_A);  // other keys do nothing
      EXPECT_TRUE(s.isVisible());
      EXPECT_TRUE(s.Timer1.isActive());
      QTest::keyClick(&s, key);
      EXPECT_FALSE(s.Timer1.isActive()) << "the timer no longer fires";
    });
    EXPECT_LT(t.elapsed(), 2000);
  }
}

TEST_F(Splash, WithoutPicturesTheNameStandsAtTheSplashMarginWhichStaysInForce) {
  QWidget dialog_control;
  place_at(&dialog_control, -1, -1, -1);  // a dialog laid out before: margin 60
  show(4000, [](frm_splash& s) {
    EXPECT_TRUE(s.pic_logo->isHidden());
    EXPECT_TRUE(s.pic_device->isHidden());
    EXPECT_NEAR(library::top(s.lb_program_name), 244, 8);
    EXPECT_NEAR(library::left(s.lb_program_name), 244, 8);
    EXPECT_EQ(s.lb_version->text().toStdString(), "Version " + version_text());
    EXPECT_EQ(s.lb_program_name->frameShape(), QFrame::NoFrame);
    // Sized around the copyright label, one margin beyond it.
    EXPECT_NEAR(scale_width(&s), library::left(s.lb_copyright) + library::width(s.lb_copyright) + 244, 16);
    EXPECT_NEAR(scale_height(&s), library::top(s.lb_copyright) + library::height(s.lb_copyright) + 244, 16);
    // The black frame runs along the edges.
    EXPECT_EQ(s.canvas().image().pixelColor(2, s.height() / 2), QColor(Qt::black));
    press_space(s);
  });
  EXPECT_DOUBLE_EQ(layout_margin(), 244);
}

TEST_F(Splash, PicturesAreFoundByExtensionBeforeFolder) {
  QImage device(50, 60, QImage::Format_RGB32);
  device.fill(Qt::red);
  device.setDotsPerMeterX(3780);  // 96 dpi
  device.setDotsPerMeterY(3780);
  ASSERT_TRUE(device.save(QString::fromStdString(path("work/run/dev.bmp")), "BMP"));
  fs::create_directories(path("work/imageqel"));
  device.fill(Qt::green);
  ASSERT_TRUE(device.save(QString::fromStdString(path("work/imageqel/dev.jpg")), "JPG"));
  zelm_test::write_file(path("work/run/logo.jpg"), "not a picture");  // passed over
  QImage logo(300, 40, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  logo.setDotsPerMeterX(3780);
  logo.setDotsPerMeterY(3780);
  ASSERT_TRUE(logo.save(QString::fromStdString(path("work/run/logo.bmp")), "BMP"));
  QWidget dialog_control;
  place_at(&dialog_control, -1, -1, -1);  // a dialog laid out before: margin 60, whatever ran earlier
  show(
      4000,
      [](frm_splash& s) {
        ASSERT_FALSE(s.pic_device->isHidden());
        QColor c = s.pic_device->picture().pixelColor(10, 10);
        EXPECT_GT(c.green(), 200);  // the .jpg from ./../imageqel, not the .bmp here
        EXPECT_LT(c.red(), 60);
        EXPECT_NEAR(library::width(s.pic_device), 50 * 15, 15);  // picture size in twips, within 1 %
        EXPECT_NEAR(library::height(s.pic_device), 60 * 15, 15);
        EXPECT_NEAR(library::top(s.pic_device), 244, 8);
        EXPECT_NEAR(library::left(s.lb_program_name), library::left(s.pic_device) + library::width(s.pic_device) + 244,
                    16);
        ASSERT_FALSE(s.pic_logo->isHidden());  // found as .bmp after the bad .jpg
        EXPECT_GT(library::top(s.pic_logo), library::top(s.lb_copyright));
        press_space(s);
      },
      "dev", "logo");
}

}  // namespace
