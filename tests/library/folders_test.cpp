#include "library/folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/support/ordinary_user.h"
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

TEST_F(Folders, ProgramsProbingOneFolderAtOnceAllFindItWriteable) {
  // Programs started together probe their shared data folder with the same
  // file: one may delete the probe that another has just written.
  fs::create_directory(path("data"));
  const std::string folder = path("data");
  constexpr int kPrograms = 4, kProbes = 300;
  std::vector<pid_t> children;
  for (int i = 0; i < kPrograms; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      int refused = 0;
      for (int k = 0; k < kProbes; ++k) refused += is_writeable_dir(folder) ? 0 : 1;
      _exit(refused == 0 ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a probe found the folder not writeable";
  }
  EXPECT_FALSE(fs::exists(path("data/,,,.tmp")));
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

TEST_F(Folders, FallBackSubFolderIsPrivateOrPassedOver) {
  fs::create_directories(path("home/Documents"));
  fs::create_directories(path("t1"));
  ::setenv("TMP", path("t1").c_str(), 1);
  const std::string documents = path("home/Documents/QEL-Ostrel-Data");
  // Made for this user alone.
  EXPECT_EQ(writeable_dir(unusable_, "QEL-Ostrel-Data"), documents);
  EXPECT_EQ(fs::status(documents).permissions() & fs::perms::all, fs::perms::owner_all);
  // One that others may write, or a link planted in its place, is not used.
  ::chmod(documents.c_str(), 0777);
  EXPECT_EQ(writeable_dir(unusable_, "QEL-Ostrel-Data"), path("t1/QEL-Ostrel-Data"));
  fs::remove(documents);
  fs::create_directory_symlink(path("t1"), documents);
  EXPECT_EQ(writeable_dir(unusable_, "QEL-Ostrel-Data"), path("t1/QEL-Ostrel-Data"));
  // A folder the user chose is taken as it is.
  ::chmod(path("t1").c_str(), 0777);
  EXPECT_EQ(writeable_dir(path("t1"), "QEL-Ostrel-Data"), path("t1"));
}

TEST_F(Folders, FallBackSubFolderOfAnotherUserIsPassedOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root, the user nobody is the other";
  // The user nobody made the sub-folder in the temporary folder first.
  fs::create_directories(path("shared"));
  fs::create_directories(path("t2"));
  zelm_test::as_ordinary_user(root(), [&] {
    fs::create_directory(path("shared/QEL-Ostrel-Data"));
    ::chmod(path("shared/QEL-Ostrel-Data").c_str(), 0755);
  });
  ::setenv("TMP", path("shared").c_str(), 1);
  ::setenv("TEMP", path("t2").c_str(), 1);
  EXPECT_EQ(writeable_dir(unusable_, "QEL-Ostrel-Data"), path("t2/QEL-Ostrel-Data"));
}

TEST(BaseNames, StayInsideTheFolderAndWithinTheNameLimit) {
  const std::string longest(231, 'x');
  const struct {
    std::string given, kept;
  } cases[] = {
      {"", "Def"},          {".", "Def"},       {"..", "Def"},      {"../up", "Def"},    {"a/b", "Def"},
      {"a\\b", "Def"},     {"/abs", "Def"},    {"../../escaped", "Def"},                   {"Run 7", "Run 7"},
      {"..x", "..x"},       {longest, longest}, {longest + "x", "Def"}, {std::string(300, 'y'), "Def"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_base_name(c.given, "Def"), c.kept) << c.given;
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
