// The opens of the programs' own files: a link planted under the name is
// never followed (its target stays byte for byte, a dangling one's target is
// never made), a named pipe never holds the open, and a file that loses its
// name is noticed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/file_system.h"
#include "platform/settings_store.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_env.h"

namespace {

namespace fs = std::filesystem;
using zelm_test::read_file;
using zelm_test::write_file;

// Writes "new" through a stream and closes it; false when it did not open.
bool write_through(std::FILE* stream) {
  if (!stream) return false;
  std::fputs("new", stream);
  return std::fclose(stream) == 0;
}

class OwnFiles : public zelm_test::TempEnv {
 protected:
  void SetUp() override {
    TempEnv::SetUp();
    fs::create_directories(path("data"));
    fs::create_directories(path("elsewhere"));
    write_file(path("elsewhere/keep.txt"), "keep\n");
  }
  // Plants `name` in the data folder as a link to the user's file, or as a
  // dangling link to a name outside the folder.
  void plant(const std::string& name, bool dangling) {
    fs::create_symlink(dangling ? path("elsewhere/made.txt") : path("elsewhere/keep.txt"), path("data/" + name));
  }
  void expect_outside_untouched() {
    EXPECT_EQ(read_file(path("elsewhere/keep.txt")), "keep\n");
    EXPECT_FALSE(fs::exists(path("elsewhere/made.txt")));
  }
};

TEST_F(OwnFiles, PlantedLinksAreNeverFollowed) {
  // Each open: whether it writes "new" into a plain file in the link's place.
  const struct {
    const char* what;
    std::function<bool(const std::string& path)> open;
    bool replaces;
  } opens[] = {
      {"empty and write", [](const std::string& p) { return write_through(platform::open_own_stream(p, "wb")); }, true},
      {"append", [](const std::string& p) { return write_through(platform::open_own_stream(p, "ab")); }, true},
      {"create only", [](const std::string& p) { return write_through(platform::open_own_stream(p, "wbx")); }, false},
      {"read back", [](const std::string& p) { return write_through(platform::open_own_stream(p, "rb")); }, false},
      {"exclusive creation", [](const std::string& p) { return platform::create_exclusive(p) == 0; }, false},
      {"replacement",
       [](const std::string& p) {
         std::string temp;
         return write_through(platform::open_replacement(p, temp)) && std::rename(temp.c_str(), p.c_str()) == 0;
       },
       true},
  };
  for (const auto& o : opens) {
    for (bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(o.what) + (dangling ? ", dangling link" : ", link to a file"));
      fs::remove_all(path("data"));
      fs::create_directories(path("data"));
      plant("file", dangling);
      EXPECT_EQ(o.open(path("data/file")), o.replaces);
      expect_outside_untouched();
      if (o.replaces) {
        EXPECT_FALSE(fs::is_symlink(path("data/file")));
        EXPECT_EQ(read_file(path("data/file")), "new");
      }
    }
  }
}

TEST_F(OwnFiles, NamedPipeNeverHoldsTheOpen) {
  ASSERT_EQ(::mkfifo(path("data/pipe").c_str(), 0600), 0);
  for (const char* flags : {"rb", "wb", "ab"}) {
    errno = 0;
    EXPECT_EQ(platform::open_own_stream(path("data/pipe"), flags), nullptr) << flags;
  }
  EXPECT_EQ(platform::open_own_stream(path("data/x"), "w+"), nullptr);  // no mode of this module
  EXPECT_EQ(errno, EINVAL);
}

TEST_F(OwnFiles, FileThatLosesItsNameIsNoticed) {
  std::FILE* f = platform::open_own_stream(path("data/rows.csv"), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(platform::lost_its_name(f, path("data/rows.csv")));
  fs::rename(path("data/rows.csv"), path("data/moved.csv"));
  write_file(path("data/rows.csv"), "another file");  // the name now names another file
  EXPECT_TRUE(platform::lost_its_name(f, path("data/rows.csv")));
  fs::remove_all(path("data"));  // no name left at all
  EXPECT_TRUE(platform::lost_its_name(f, path("data/rows.csv")));
  std::fclose(f);
}

TEST_F(OwnFiles, PrivateFolders) {
  fs::create_directories(path("mine"));
  ::chmod(path("mine").c_str(), 0700);
  EXPECT_TRUE(platform::is_private_folder(path("mine")));
  fs::create_directory_symlink(path("mine"), path("link"));
  EXPECT_FALSE(platform::is_private_folder(path("link")));
  ::chmod(path("mine").c_str(), 0777);
  EXPECT_FALSE(platform::is_private_folder(path("mine")));  // others may write it
  EXPECT_FALSE(platform::is_private_folder(path("missing")));
  EXPECT_FALSE(platform::is_private_folder(path("elsewhere/keep.txt")));
  ::chmod(path("mine").c_str(), 0700);
  // A folder of another user is never private to this one.
  zelm_test::as_ordinary_user(root(), [&] {
    fs::create_directories(path("theirs"));
    ::chmod(path("theirs").c_str(), 0700);
    EXPECT_TRUE(platform::is_private_folder(path("theirs")));
  });
  if (::geteuid() == 0) {
    EXPECT_FALSE(platform::is_private_folder(path("theirs")));
  }
}

TEST_F(OwnFiles, SettingsStoreReplacesALinkAndNeverFollowsOne) {
  const std::string folder = platform::store::folder();
  fs::create_directories(folder);
  // The store's file: the write puts a file of its own in the link's place.
  fs::create_symlink(path("elsewhere/keep.txt"), platform::store::file_of("Ostrel"));
  platform::store::set("Ostrel", "Settings", "Key", "value");
  expect_outside_untouched();
  EXPECT_FALSE(fs::is_symlink(platform::store::file_of("Ostrel")));
  EXPECT_EQ(platform::store::get("Ostrel", "Settings", "Key", ""), "value");
  // Its temporary file, under a name that can be guessed from the process
  // number: a link planted there is never written through.
  for (int n = 0; n < 500; ++n)
    fs::create_symlink(path("elsewhere/made.txt"),
                       platform::store::file_of("Ostrel") + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(n));
  platform::store::set("Ostrel", "Settings", "Key", "other value");
  expect_outside_untouched();
  // Its lock: a planted link fails the write and makes nothing.
  fs::create_symlink(path("elsewhere/made.txt"), platform::store::file_of("Other") + ".lock");
  platform::store::set("Other", "Settings", "Key", "value");
  expect_outside_untouched();
}

}  // namespace
