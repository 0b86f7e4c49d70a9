#include "platform/printing.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_env.h"

namespace {

class Printing : public zelm_test::TempEnv {
 protected:
  void SetUp() override {
    TempEnv::SetUp();
    folder_ = path("pdf");
    std::filesystem::create_directories(folder_);
    ::setenv("ZELM_PRINT_PDF_DIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("ZELM_PRINT_PDF_DIR");
    TempEnv::TearDown();
  }
  std::vector<std::string> files() const { return zelm_test::file_names(folder_); }
  std::string folder_;
};

TEST(PdfFileName, KeepsOnlyLettersDigitsDotsDashesAndUnderscores) {
  struct Case {
    const char* job;
    const char* file;
  } cases[] = {{"current", "current.pdf"},
               {"current-io", "current-io.pdf"},
               {"../../etc/x", "....etcx.pdf"},
               {"a b/c?*;$(rm)", "abcrm.pdf"},
               {"", "print.pdf"},
               {"/", "print.pdf"},
               {"v1.2_A", "v1.2_A.pdf"}};
  for (const Case& c : cases) EXPECT_EQ(platform::pdf_file_name(c.job), c.file) << c.job;
}

// Every print job of any program goes to the folder while the variable names one.
TEST_F(Printing, JobsGoToTheFolderAsPdfsWithoutADialog) {
  QLabel label("Zelm sheet text");
  label.resize(300, 80);
  EXPECT_TRUE(platform::print_widget(label, "../sheet one"));
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::blue);
  EXPECT_TRUE(platform::print_image(image, "Ostrel"));
  EXPECT_EQ(files(), (std::vector<std::string>{"..sheetone.pdf", "Ostrel.pdf"}));
  const std::string pdf = zelm_test::read_file(folder_ + "/..sheetone.pdf");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // The window is printed as drawn: its text is text, with its font, not a picture.
  EXPECT_NE(pdf.find("/FontDescriptor"), std::string::npos);
  EXPECT_EQ(pdf.find("/Subtype /Image"), std::string::npos);
  // A second print of the same job replaces the first.
  EXPECT_TRUE(platform::print_widget(label, "../sheet one"));
  EXPECT_EQ(files().size(), 2u);
}

// A folder named in the variable is the only place jobs go: one that does
// not exist fails the job with its text, and no print dialog waits.
TEST_F(Printing, AMissingFolderFailsWithoutADialog) {
  const std::string missing = path("no-such-folder");
  ::setenv("ZELM_PRINT_PDF_DIR", missing.c_str(), 1);
  QLabel label("Zelm sheet text");
  label.resize(300, 80);
  std::string error;
  EXPECT_FALSE(platform::print_widget(label, "sheet", QRect(), &error));
  EXPECT_EQ(error, "The PDF folder \"" + missing + "\" (ZELM_PRINT_PDF_DIR) does not exist");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(Printing, AnEmptyWindowPrintsNothing) {
  QLabel label;
  label.resize(0, 0);
  EXPECT_FALSE(platform::print_widget(label, "empty"));
  EXPECT_TRUE(files().empty());
}

}  // namespace
