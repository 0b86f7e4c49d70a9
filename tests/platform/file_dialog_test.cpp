// Where the file dialog opens.
#include "platform/file_dialog.h"

#include <gtest/gtest.h>

namespace {

TEST(FileDialogStart, NameInFolderUnlessTheNameStandsAlone) {
  struct Case {
    const char* dir;
    const char* name;
    const char* start;
  } cases[] = {
      {"/data", "run", "/data/run"},
      {"/data", "/data/run", "/data/run"},  // a full path is not put inside the folder again
      {"", "run", "run"},                   // no folder: the current one, not the root
      {"/data", "", "/data"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    platform::FileDialogRequest r;
    r.initial_dir = c.dir;
    r.initial_name = c.name;
    EXPECT_EQ(platform::dialog_start_path(r), c.start) << c.dir << " + " << c.name;
  }
}

}  // namespace
