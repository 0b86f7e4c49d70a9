// The clock, starting a program, printing a window's image and loading a
// picture, each through the real stand-in.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QImage>
#include <QTimer>

#include "platform/clock.h"
#include "platform/picture.h"
#include "platform/printing.h"
#include "platform/process.h"
#include "tests/support/temp_env.h"

namespace {

using Media = zelm_test::TempEnv;

TEST(Clock, MillisecondsRunOnAcrossASleep) {
  const uint32_t t0 = platform::timeGetTime();
  platform::Sleep(30);
  const uint32_t slept = platform::timeGetTime() - t0;  // unsigned: right across a wrap too
  EXPECT_GE(slept, 29u);
  EXPECT_LT(slept, 5000u);
  // Sleep(0) yields only: it never blocks. On a loaded machine a yield may
  // wait long for its turn, so the check is not the time taken but that the
  // thread made no voluntary switch, as each real sleep makes one.
  auto blocked = [] {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
  };
  const long before = blocked();
  for (int i = 0; i < 100; ++i) platform::Sleep(0);
  EXPECT_LT(blocked() - before, 10) << "of 100 calls, each blocking once as a sleep would";
}

TEST_F(Media, AStartedProgramIsWaitedForWhileTheWindowSystemIsServed) {
  zelm_test::write_file(path("slow.sh"), "#!/bin/sh\nsleep 0.3\nexit 3\n");
  ::chmod(path("slow.sh").c_str(), 0755);
  bool fired = false;
  QTimer::singleShot(20, [&] { fired = true; });
  platform::ProcessResult r = platform::run_and_wait(path("slow.sh"), {});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_TRUE(fired) << "a timer fires while the program runs";

  r = platform::run_and_wait(path("missing"), {});
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.error.empty());
}

TEST_F(Media, AWindowImagePrintsToAPdfFile) {
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::blue);
  platform::set_print_to_pdf(path("window.pdf"));
  const bool printed = platform::print_image(image, "Ostrel");
  platform::set_print_to_pdf("");
  EXPECT_TRUE(printed);
  const std::string pdf = zelm_test::read_file(path("window.pdf"));
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_GT(pdf.size(), 500u);
}

TEST_F(Media, PicturesLoadWithTheirSizeInHundredthsOfAMillimetre) {
  struct Case {
    const char* name;
    const char* format;
    int dots_per_metre;  // 0: none named, taken as 96 dpi
    long width_hmm, height_hmm;
  } cases[] = {
      {"a.bmp", "BMP", 3780, 1323, 2646},  // 50 x 100 dots at 96 dpi
      {"b.jpg", "JPG", 7874, 635, 1270},   // at 200 dpi
  };
  for (const Case& c : cases) {
    QImage image(50, 100, QImage::Format_RGB32);
    image.fill(Qt::green);
    image.setDotsPerMeterX(c.dots_per_metre);
    image.setDotsPerMeterY(c.dots_per_metre);
    ASSERT_TRUE(image.save(QString::fromStdString(path(c.name)), c.format)) << c.name;
    platform::Picture p;
    ASSERT_TRUE(platform::load_picture(path(c.name), p)) << c.name;
    EXPECT_EQ(p.image.size(), QSize(50, 100)) << c.name;
    EXPECT_NEAR(p.width_hmm, c.width_hmm, 2) << c.name;
    EXPECT_NEAR(p.height_hmm, c.height_hmm, 2) << c.name;
  }
  zelm_test::write_file(path("c.jpg"), "not a picture");
  platform::Picture p;
  EXPECT_FALSE(platform::load_picture(path("c.jpg"), p));
  EXPECT_FALSE(platform::load_picture(path("none.bmp"), p));
}

}  // namespace
