#include "library/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_env.h"

namespace {

using namespace library;
namespace fs = std::filesystem;

TEST(Paths, DirectoryAndFileNameParts) {
  const struct {
    const char* path;
    const char* dir;
    const char* name;
  } cases[] = {
      {"C:\\data\\run.csv", "C:\\data", "run.csv"},
      {"C:\\run.csv", "C:", "run.csv"},
      {"run.csv", "", "run.csv"},
      {"\\run.csv", "", "run.csv"},
      {"/home/tech/data/run.csv", "/home/tech/data", "run.csv"},
      {"/run.csv", "", "run.csv"},
      {"/home/tech/data/", "/home/tech/data", ""},
      {"C:\\data/mixed\\run.csv", "C:\\data/mixed", "run.csv"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(directory_part(c.path), c.dir) << c.path;
    EXPECT_EQ(file_name_part(c.path), c.name) << c.path;
  }
}

class Folders : public zelm_test::TempEnv {
 protected:
  void SetUp() override {
    TempEnv::SetUp();
    // A folder path below a plain file can never be written, even by root.
    zelm_test::write_file(path("plain"), "x");
    unusable_ = path("plain/sub");
    ::unsetenv("HOMEDRIVE");
    ::unsetenv("HOMEPATH");
  }
  std::string unusable_;
};

TEST_F(Folders, ProbeGoesInsideTheFolderAndLeavesNothing) {
  fs::create_directory(path("data"));
  for (const std::string& given : {path("data"), path("data") + "/", path("data") + "\\", path("data") + "//"}) {
    EXPECT_TRUE(is_writeable_dir(given)) << given;
    EXPECT_FALSE(fs::exists(path("data/,,,.tmp")));
    EXPECT_FALSE(fs::exists(path(",,,.tmp"))) << "never probes the parent";
  }
  EXPECT_FALSE(is_writeable_dir(""));
  EXPECT_FALSE(is_writeable_dir(path("missing")));
  EXPECT_FALSE(is_writeable_dir(unusable_));
  // Writing in the parent proves nothing about the folder.
  EXPECT_FALSE(is_writeable_dir(path("missing") + "/"));
}

TEST_F(Folders, WriteableDirKeepsAGoodPreferredFolder) {
  fs::create_directory(path("data"));
  EXPECT_EQ(writeable_dir(path("data") + "//", "QEL-Ostrel-Data"), path("data"));
  EXPECT_FALSE(fs::exists(path("data/QEL-Ostrel-Data")));
}

TEST_F(Folders, WriteableDirFallsBackInOrder) {
  // HOME stands in for HOMEDRIVE and HOMEPATH: Documents comes first.
  fs::create_directories(path("home/Documents"));
  EXPECT_EQ(writeable_dir(unusable_, "QEL-Ostrel-Data"), path("home/Documents/QEL-Ostrel-Data"));
  EXPECT_TRUE(fs::is_directory(path("home/Documents/QEL-Ostrel-Data")));
  // Then "My Documents".
  fs::remove_all(path("home/Documents"));
  fs::create_directories(path("home/My Documents"));
  EXPECT_EQ(writeable_dir("", "sub"), path("home/My Documents/sub"));
  // HOMEDRIVE and HOMEPATH win over HOME when set.
  fs::create_directories(path("win/Documents"));
  ::setenv("HOMEDRIVE", root().c_str(), 1);
  ::setenv("HOMEPATH", "/win", 1);
  EXPECT_EQ(writeable_dir(unusable_, ""), path("win/Documents"));
  ::unsetenv("HOMEDRIVE");
  ::unsetenv("HOMEPATH");
  // Then the temporary folders, in their order; an empty sub-folder adds nothing.
  fs::remove_all(path("home/My Documents"));
  fs::create_directories(path("t1"));
  ::setenv("TEMP", (path("t1") + "/").c_str(), 1);
  ::setenv("TMP", unusable_.c_str(), 1);
  EXPECT_EQ(writeable_dir(unusable_, ""), path("t1"));
  EXPECT_EQ(writeable_dir(unusable_, "qel-noise"), path("t1/qel-noise"));
}

TEST_F(Folders, TempDir) {
  fs::create_directories(path("t2"));
  ::setenv("TMP", path("gone").c_str(), 1);
  ::setenv("TEMP", path("t2").c_str(), 1);
  EXPECT_EQ(temp_dir(), path("t2"));
  ::unsetenv("TEMP");
  ::setenv("TMPDIR", path("gone").c_str(), 1);
  ::setenv("TEMPDIR", path("plain").c_str(), 1);  // a file, not a folder
  EXPECT_EQ(temp_dir(), "/tmp");
}

}  // namespace
