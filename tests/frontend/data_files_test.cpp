// The main window's own files in its data folder: links planted there are
// never followed, any base name keeps the files inside the folder and the
// program polling, and a file whose folder is removed while saving is a
// failure the user is told of, never rows reported as saved.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "library/settings.h"
#include "tests/frontend/menus_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

namespace fs = std::filesystem;
using zelm_test::read_file;

class DataFiles : public zelm_test::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    fs::create_directories(path("elsewhere"));
    zelm_test::write_file(path("elsewhere/keep.txt"), "keep\n");
  }
  void expect_outside_untouched() {
    EXPECT_EQ(read_file(path("elsewhere/keep.txt")), "keep\n");
    EXPECT_EQ(zelm_test::file_names(path("elsewhere")), std::vector<std::string>{"keep.txt"});
  }
};

TEST_F(DataFiles, PlantedLinksAreReplacedOrPassedOver) {
  fs::create_symlink(path("elsewhere/keep.txt"), path("data/zelmgraphfile.dat"));
  fs::create_symlink(path("elsewhere/made.csv"), path("data/Ostrel.0.csv"));  // dangling
  start();
  for (auto& ch : w->channels) ch.plot = true;
  display_cycle();
  cycle(20);
  EXPECT_EQ(w->csv_path, path("data/Ostrel.1.csv"));
  w->save_clicked();
  cycle(3);
  w->save_clicked();
  // The graph file is the program's own, written, read back and appended to.
  w->graph.replot_graph_file();
  cycle(3);
  EXPECT_FALSE(fs::is_symlink(path("data/zelmgraphfile.dat")));
  EXPECT_TRUE(fs::is_regular_file(path("data/zelmgraphfile.dat")));
  EXPECT_FALSE(read_file(path("data/Ostrel.1.csv")).empty());
  expect_outside_untouched();
}

TEST_F(DataFiles, AnyBaseNameKeepsTheFilesInTheFolderAndThePollGoing) {
  for (const std::string& base : {std::string("../outside"), std::string("a/b"), std::string(".."),
                                  std::string(300, 'x'), std::string(250, 'y')}) {
    SCOPED_TRACE(base.substr(0, 12) + "... (" + std::to_string(base.size()) + ")");
    fs::remove_all(path("data"));
    fs::create_directories(path("data"));
    library::save_setting("Ostrel", "Directories", "Data Base Name", base);
    if (w) {
      w.reset();
      zlink::disconnect_instrument();
    }
    start();
    EXPECT_EQ(w->csv_path, path("data/Ostrel.0.csv"));
    EXPECT_TRUE(w->polling);
    line.clear_trace();
    cycle();
    EXPECT_FALSE(received().empty()) << "the program polls";
  }
  EXPECT_FALSE(fs::exists(path("outside.0.csv")));
}

TEST_F(DataFiles, FolderRemovedWhileSavingIsAFailureNotASuccess) {
  start();
  w->save_clicked();
  ASSERT_TRUE(w->saving);
  const std::string file = w->csv_path;
  cycle(2);
  fs::remove_all(path("data"));
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("Unable to save data to \"" + file + "\"", platform::kOk);
  // Rows go on until the next look at the file's name, within a second or so.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (w->saving && std::chrono::steady_clock::now() < until) cycle();
  EXPECT_EQ(boxes.pending(), 0u);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(boxes.shown()[0].text.find("no longer has a name"), std::string::npos) << boxes.shown()[0].text;
  EXPECT_FALSE(w->saving);
  EXPECT_EQ(w->csv_rows, 0) << "no row counts as saved";
  EXPECT_EQ(w->csv_file_number, 0);
}

}  // namespace
