/*
 * Tests the saved-data options from the stored setting texts, through the functions that interpret
 * them, to the modal dialog that edits them. A test normally calls dtdr_init first, prepares
 * options with save_data_options or save_setting, then hands with_dialog one function that shows
 * the dialog and another that operates it from a timer while the first one blocks. Afterwards it
 * compares the raw stored texts. The initialised state, the folder hooks, the file dialog hook and
 * the layout margin outlive a single call, so the fixture or the test itself puts them in a known
 * state. Boxes are scripted before the action that raises them.
 */
#include "library/data_dir.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>

#include "library/frm_data_dir.h"
#include "library/layout_kit.h"
#include "library/settings.h"
#include "platform/file_dialog.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_env.h"

namespace {

using namespace library;
namespace fs = std::filesystem;

// Fixture that starts each test with the options uninitialised and removes the hooks afterwards.
// NoWriteableFolder builds on it, so its SetUp must run before that class installs folder hooks.
class DataDir : public zelm_test::TempEnv {
 protected:
  void SetUp() override {
    TempEnv::SetUp();
    // The application key set by dtdr_init would otherwise carry over from the test before, and
    // the test that uses the options without initialising them would find them ready.
    reset_data_dir_for_test();
  }
  void TearDown() override {
    // The hooks installed by tests capture the fixture or local variables by reference. They have
    // to go before those objects do, or a later call would reach through a dead reference.
    set_data_dir_folders_for_test(nullptr, nullptr);
    platform::set_file_dialog_hook(nullptr);
    TempEnv::TearDown();
  }
  // Reads the raw text without the conversions of the option readers. The default "<absent>"
  // separates a key that was never written from one stored as an empty text.
  std::string stored(const std::string& key) { return get_setting("Ostrel", "DataDir Settings", key, "<absent>"); }

  // Shows the dialog modally; `act` runs on it once it is up. A guard
  // closes a dialog still up after 5 s, so a broken test fails, not hangs.
  void with_dialog(const std::function<void()>& show, const std::function<void(frm_data_dir&)>& act) {
    QTimer start;  // stops with this call, so it never acts on a later dialog
    start.setSingleShot(true);
    // Runs inside the event loop of the modal show() call. The timer is single-shot, so while the
    // dialog is not ready the handler arms it again for 10 ms later; once `act` has run it is not
    // armed again.
    QObject::connect(&start, &QTimer::timeout, [&] {
      frm_data_dir* d = frm_data_dir::shown();
      if (!d || !d->isVisible()) return start.start(10);  // still loading (its layout yields)
      act(*d);
    });
    // Must be started before show(), which does not return until the dialog has closed.
    start.start(30);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      ADD_FAILURE() << "the dialog did not close";
      // Unloading ends the modal call, so show() returns and the test goes on to its remaining
      // checks. The dialog may be missing altogether, hence the test for null.
      if (frm_data_dir::shown()) frm_data_dir::shown()->unload();
    });
    guard.start(5000);
    // `act` and both timers are used by reference while this call blocks. They stay valid because
    // it returns before they go out of scope.
    show();
  }
};

TEST_F(DataDir, FirstStartTakesTheFallBackWithoutAWord) {
  dtdr_init("Ostrel");  // no box is scripted: none may appear
  std::string dir = data_save_dir();
  // Just the last part of the path is compared, because the folder above it depends on the
  // environment.
  EXPECT_EQ(fs::path(dir).filename(), "QEL-Ostrel-Data");
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(save_basename(), "Ostrel");
  // No rate has been stored yet; a missing rate reads as 0.
  EXPECT_EQ(save_rate(), 0.0f);
  EXPECT_FALSE(event_save_enabled());
  EXPECT_EQ(stored("Event Save"), "False");  // the switch readers write the normalised text back
}

TEST_F(DataDir, AStoredFolderThatWentAwayIsReplacedSilently) {
  save_setting("Ostrel", "DataDir Settings", "Save Data Directory", path("gone"));
  dtdr_init("Ostrel");
  EXPECT_EQ(fs::path(data_save_dir()).filename(), "QEL-Ostrel-Data");
  fs::create_directories(path("here"));
  save_setting("Ostrel", "DataDir Settings", "Save Data Directory", path("here"));
  // There is no second dtdr_init here: the folder is looked up in the settings at the call, so a
  // changed setting takes effect at once.
  EXPECT_EQ(data_save_dir(), path("here"));
}

TEST_F(DataDir, UsingTheOptionsBeforeInitEndsTheProgram) {
  zelm_test::ScriptedBoxes boxes;
  // Turns the end of the program into a ProgramEnded exception, so that the test process survives
  // and can check for it.
  zelm_test::EndProgramTrap trap;
  boxes.answer("Please call data_dir.dtdr_init(REGKEY)", platform::kOk);
  EXPECT_THROW(save_basename(), zelm_test::ProgramEnded);
}

TEST_F(DataDir, OptionsAreStoredAsGivenAndReadBack) {
  dtdr_init("Ostrel");
  // The three switches are passed in the order event save, specify file name, logic-I/O save,
  // which differs from the order of the checks below.
  save_data_options(path("d"), "2.50", true, false, true, "");
  EXPECT_EQ(stored("Save Data Directory"), path("d"));
  EXPECT_EQ(stored("Save Data Basename"), "Ostrel");  // an empty base name is the application's
  // The rate is kept as the text that was given: "2.50" keeps its last zero, while save_rate()
  // turns it into 2.5.
  EXPECT_EQ(stored("Save Rate"), "2.50");
  EXPECT_EQ(stored("Event Save"), "True");
  EXPECT_EQ(stored("Logic I/O Save"), "True");
  EXPECT_EQ(stored("Specify File Name"), "False");
  EXPECT_FLOAT_EQ(save_rate(), 2.5f);
  EXPECT_TRUE(logic_io_save_enabled());
  // Three ways a text can fail to be a rate: "fast" is no number, 1e39 exceeds the largest float
  // (about 3.4e38), and -1e999 exceeds even a double. The reader gives 0 for each instead of
  // failing.
  for (const char* hand_edited : {"fast", "1e39", "-1e999"}) {
    save_setting("Ostrel", "DataDir Settings", "Save Rate", hand_edited);
    EXPECT_EQ(save_rate(), 0.0f) << hand_edited;
  }
}

TEST_F(DataDir, AtStartUpTheDialogShowsOnlyTheFolder) {
  dtdr_init("Ostrel");
  with_dialog([] { show_save_options(false, false, false, false); },
              [](frm_data_dir& d) {
                EXPECT_FALSE(d.lb_desc->isHidden());
                EXPECT_FALSE(d.btn_fn->isHidden());
                EXPECT_FALSE(d.btn_exit->isHidden());
                EXPECT_FALSE(d.btn_cancel->isHidden());
                // The casts give the list one element type; the controls are of different widget
                // classes and the list could not be deduced otherwise.
                for (QWidget* w : {static_cast<QWidget*>(d.txt_save_rate), static_cast<QWidget*>(d.lb_save_rate),
                                   static_cast<QWidget*>(d.cb_specify), static_cast<QWidget*>(d.cb_event_save),
                                   static_cast<QWidget*>(d.cb_logic_io)})
                  EXPECT_TRUE(w->isHidden());
                // The example name in the description is the folder, the base name and a
                // four-digit number, here ending in "/Ostrel.0000.csv".
                EXPECT_TRUE(d.lb_desc->text().contains(QString::fromStdString(data_save_dir() + "/Ostrel.0000.csv")));
                d.btn_cancel->click();
              });
  // The missing key also shows that the fall-back folder is worked out when needed: neither
  // dtdr_init nor data_save_dir() has written it to the settings.
  EXPECT_EQ(stored("Save Data Directory"), "<absent>");  // Cancel stores nothing
  with_dialog([] { show_save_options(true, true, true, true); },
              [](frm_data_dir& d) {
                d.txt_save_rate->setText("5");
                d.close();  // the frame's close button: as Cancel
              });
  EXPECT_EQ(frm_data_dir::shown(), nullptr);
  EXPECT_NE(stored("Save Rate"), "5");
}

// Every text of the dialog, and its layout: a column of the folder button,
// the rate title and the rate box under the description, a column of the
// switches to its right, the buttons under the rate box, each one margin
// (60) from the next, whatever margin was in force before.
TEST_F(DataDir, TheDialogsTextsAndLayout) {
  dtdr_init("Ostrel");
  // A rate and a base name that differ from the defaults, so the texts below can come from nothing
  // but the stored options.
  save_data_options(data_save_dir(), "0.25", false, false, false, "run");
  {
    QWidget spot;
    // The margin is shared by all layouts and stays set after the widget is gone. The dialog has
    // to set its own; the check of layout_margin() against 60 fails if it keeps 244.
    place_at(&spot, 244, 0, 0);  // the margin the splash screen leaves behind
  }
  with_dialog(
      [] { show_save_options(true, true, true, true); },
      [&](frm_data_dir& d) {
        // Line breaks within a caption become spaces, so the words are compared but not the place
        // where a caption wraps.
        auto text = [](const QAbstractButton* b) { return b->text().replace('\n', ' ').toStdString(); };
        EXPECT_EQ(d.windowTitle().toStdString(), "Save Options");
        EXPECT_EQ(d.lb_desc->text().toStdString(),
                  "Data will be saved in a *.csv format in a file named like: \n   " + data_save_dir() +
                      "/run.0000.csv\nThese files can be easily imported into most spreadsheet programs for further "
                      "analysis.");
        EXPECT_EQ(text(d.btn_fn), "Change Save Directory");
        EXPECT_EQ(d.lb_save_rate->text().toStdString(), "Save Rate (Sec/Sample)");
        EXPECT_TRUE(d.lb_save_rate->alignment() & Qt::AlignHCenter);
        EXPECT_EQ(d.txt_save_rate->text().toStdString(), "0.25");
        EXPECT_EQ(d.txt_save_rate->toolTip().toStdString(), "Seconds per sample (0 means as fast as possible)");
        EXPECT_EQ(text(d.cb_specify), "Specify File Name");
        EXPECT_EQ(text(d.cb_event_save), "Event Save (one slice when \"Save\" is pressed)");
        EXPECT_EQ(text(d.cb_logic_io), "Save data when IM2 is on (new file on rising edge)");
        EXPECT_EQ(text(d.btn_cancel), "Cancel");
        // Qt takes the ampersand as the mark for the shortcut key, so the button shows OK and
        // answers to Alt+K.
        EXPECT_EQ(text(d.btn_exit), "O&K");

        // Positions are in units of 15 to the pixel, so the margin of 60 is 4 pixels. Each check
        // allows one pixel, because widgets sit on whole pixels and the computed values need not.
        constexpr double m = 60, px = 15;  // one pixel at 96 dpi
        EXPECT_DOUBLE_EQ(layout_margin(), m);
        EXPECT_NEAR(top(d.lb_desc), m, px);
        EXPECT_NEAR(left(d.lb_desc), m, px);
        EXPECT_NEAR(library::width(d.lb_desc), 6855, px);
        EXPECT_NEAR(library::height(d.lb_desc), 1215, px);
        // Two columns with a margin between them fill the width of the description: (6855 - 60) /
        // 2 = 3397.5.
        const double column = (library::width(d.lb_desc) - m) / 2;
        // Checks that `w` starts one margin under the bottom edge of `above` and lines up with its
        // left edge.
        auto below = [&](QWidget* w, QWidget* above) {
          EXPECT_NEAR(top(w), top(above) + library::height(above) + m, px);
          EXPECT_NEAR(left(w), left(above), px);
        };
        // Checks that `w` starts one margin past the right edge of `beside` and lines up with its
        // top edge.
        auto right_of = [&](QWidget* w, QWidget* beside) {
          EXPECT_NEAR(top(w), top(beside), px);
          EXPECT_NEAR(left(w), left(beside) + library::width(beside) + m, px);
        };
        // Cancel and OK share the left column with a margin between them, so each is (3397.5 - 60)
        // / 2 = 1668.75 wide.
        struct Size {
          QWidget* control;
          double height, width;
        } sizes[] = {{d.btn_fn, 615, column},
                     {d.lb_save_rate, 315, column},
                     {d.txt_save_rate, 360, column},
                     {d.cb_specify, 375, column},
                     {d.cb_event_save, 750, column},
                     {d.cb_logic_io, 750, column},
                     {d.btn_cancel, 495, (column - m) / 2},
                     {d.btn_exit, 495, (column - m) / 2}};
        for (const Size& s : sizes) {
          EXPECT_NEAR(library::height(s.control), s.height, px) << s.control->metaObject()->className();
          EXPECT_NEAR(library::width(s.control), s.width, px) << s.control->metaObject()->className();
        }
        // Each check is relative to a neighbour, so the order follows the chain of placement. In
        // the left column the tops come to 1335 for the folder button, 2010 for the rate title,
        // 2385 for the rate box and 2805 for the two buttons.
        below(d.btn_fn, d.lb_desc);
        below(d.lb_save_rate, d.btn_fn);
        below(d.txt_save_rate, d.lb_save_rate);
        right_of(d.cb_specify, d.btn_fn);
        below(d.cb_event_save, d.cb_specify);
        below(d.cb_logic_io, d.cb_event_save);
        below(d.btn_cancel, d.txt_save_rate);
        right_of(d.btn_exit, d.btn_cancel);
        // Sized around the description and the lowest switch.
        EXPECT_NEAR(
            scale_width(&d),
            std::max(left(d.lb_desc) + library::width(d.lb_desc), left(d.cb_logic_io) + library::width(d.cb_logic_io)) +
                m,
            px);
        // The right column reaches lowest: its switches start at 1335, 1770 and 2580, and the last
        // ends at 3330, against 3300 for the buttons on the left. With the margin the inner height
        // is 3390.
        EXPECT_NEAR(scale_height(&d), top(d.cb_logic_io) + library::height(d.cb_logic_io) + m, px);
        d.btn_cancel->click();
      });
}

// The description keeps its design height while its text fits; a deep folder
// makes it taller (in this font the text would be cut) and the controls
// below move down with it.
TEST_F(DataDir, ADeepFolderGrowsTheDescriptionAndTheLayoutFollows) {
  dtdr_init("Ostrel");
  std::string deep = path(
      "measurements/2026/december/line-3/transducer-bench/long-term-drift/archive/"
      "very-long-folder-name-for-archived-runs");
  // The folder must exist, since a stored folder that is gone is replaced by the fall-back and the
  // description would then be short.
  std::filesystem::create_directories(deep);
  save_data_options(deep, "1", false, false, false, "bench-a");
  with_dialog([] { show_save_options(true, true, true, true); },
              [&](frm_data_dir& d) {
                // More than one pixel above the design height of 1215, so rounding alone cannot
                // satisfy it.
                EXPECT_GT(library::height(d.lb_desc), 1215.0 + 15);
                // Both sides are Qt pixels here: the label is at least as tall as its wrapped text
                // needs at its present width.
                EXPECT_GE(d.lb_desc->height(), d.lb_desc->heightForWidth(d.lb_desc->width()));
                EXPECT_NEAR(top(d.btn_fn), top(d.lb_desc) + library::height(d.lb_desc) + layout_margin(), 15);
                EXPECT_NEAR(scale_height(&d), top(d.cb_logic_io) + library::height(d.cb_logic_io) + layout_margin(),
                            15);
                d.btn_cancel->click();
              });
}

TEST_F(DataDir, EventSaveLocksTheRateAndTheFileNameAndStaysSo) {
  dtdr_init("Ostrel");
  with_dialog([] { show_save_options(true, true, true, true); },
              [](frm_data_dir& d) {
                // Ticked first, so that the event-save handler has a choice to clear.
                d.cb_specify->setChecked(true);
                // click() acts as the user would and emits clicked(), which setChecked() does not.
                d.cb_event_save->click();
                EXPECT_FALSE(d.txt_save_rate->isEnabled());
                EXPECT_FALSE(d.cb_specify->isEnabled());
                EXPECT_FALSE(d.cb_specify->isChecked());
                EXPECT_FALSE(d.cb_logic_io->isEnabled());
                d.btn_exit->click();
              });
  EXPECT_EQ(stored("Event Save"), "True");
  EXPECT_EQ(stored("Specify File Name"), "False");
  // Opened a second time to show that the locks follow from the stored switch and not just from
  // the click that set it.
  with_dialog([] { show_save_options(true, true, true, true); },
              [](frm_data_dir& d) {
                EXPECT_TRUE(d.cb_event_save->isChecked());
                EXPECT_FALSE(d.txt_save_rate->isEnabled());
                EXPECT_FALSE(d.cb_specify->isEnabled());
                EXPECT_FALSE(d.cb_specify->isChecked());
                d.btn_cancel->click();
              });
}

TEST_F(DataDir, LoadUsesTheClickRuleForSpecifyFileName) {
  dtdr_init("Ostrel");
  save_data_options(data_save_dir(), "0", false, false, true, "run");
  with_dialog([] { show_save_options(true, true, true, true); },
              [](frm_data_dir& d) {
                EXPECT_FALSE(d.cb_specify->isEnabled());  // logic-I/O save decides the files
                // Unticks logic-I/O save; with event save off as well, nothing holds the file-name
                // box any more.
                d.cb_logic_io->click();
                EXPECT_TRUE(d.cb_specify->isEnabled());
                d.btn_cancel->click();
              });
}

TEST_F(DataDir, LoadAndClickAgreeOnSpecifyFileNameForEverySwitchPair) {
  dtdr_init("Ostrel");
  // `enabled` is expected when neither event save nor logic-I/O save is on.
  struct Case {
    bool event_save, logic_io, enabled;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
  for (const Case& c : cases) {
    save_data_options(data_save_dir(), "0", c.event_save, false, c.logic_io, "run");
    // Both start as the opposite of what is expected, so the checks fail if the callback never
    // runs.
    bool at_load = !c.enabled, after_click = !c.enabled;
    with_dialog([] { show_save_options(true, true, true, true); },
                [&](frm_data_dir& d) {
                  at_load = d.cb_specify->isEnabled();
                  d.cb_logic_io->click();  // clicked twice: back to the stored state
                  d.cb_logic_io->click();
                  after_click = d.cb_specify->isEnabled();
                  d.btn_cancel->click();
                });
    // A failure prints the two switches as digits: "10" means event save on and logic-I/O save
    // off.
    EXPECT_EQ(at_load, c.enabled) << c.event_save << c.logic_io;
    EXPECT_EQ(after_click, c.enabled) << c.event_save << c.logic_io;
  }
}

// The stored switches are set on the form as by a click: their handlers run,
// so a stored event save unchecks a stored file-name choice when logic-I/O
// save follows it, and OK stores what the form shows.
TEST_F(DataDir, LoadSetsTheSwitchesThroughTheirHandlers) {
  dtdr_init("Ostrel");
  save_data_options(data_save_dir(), "0", true, true, true, "run");
  with_dialog([] { show_save_options(true, true, true, true); },
              [](frm_data_dir& d) {
                EXPECT_TRUE(d.cb_event_save->isChecked());
                EXPECT_TRUE(d.cb_logic_io->isChecked());
                EXPECT_FALSE(d.cb_specify->isChecked());
                EXPECT_FALSE(d.cb_specify->isEnabled());
                EXPECT_TRUE(d.cb_logic_io->isEnabled());  // the load enables it again after the handler
                d.btn_exit->click();
              });
  // The text stored before was "True". Opening the dialog and pressing OK is enough to change it.
  EXPECT_EQ(stored("Specify File Name"), "False");
}

TEST_F(DataDir, BadEntriesKeepTheDialogOpen) {
  dtdr_init("Ostrel");
  struct Case {
    const char* rate;
    const char* message;
  } cases[] = {{"abc", "Save Rate must be numeric"},
               {"1e999", "Save Rate must be numeric"},  // beyond any number: not one
               {"1e39", "Save Rate must be numeric"},   // beyond what a rate can hold
               {"-1", "Save Rate must be positive"}};
  for (const auto& c : cases) {
    // Made anew for each case, so the count of boxes below starts from zero.
    zelm_test::ScriptedBoxes boxes;
    boxes.answer(c.message, platform::kOk);
    with_dialog([] { show_save_options(true, true, true, true); },
                [&](frm_data_dir& d) {
                  d.txt_save_rate->setText(c.rate);
                  d.btn_exit->click();
                  // The refused entry leaves the form up with its text unchanged, so the user can
                  // correct it rather than type it again.
                  EXPECT_TRUE(d.isVisible()) << c.rate;
                  EXPECT_EQ(d.txt_save_rate->text(), c.rate);
                  d.btn_cancel->click();
                });
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].style, platform::kOkOnly | platform::kIconCritical);
  }
  with_dialog([] { show_save_options(true, true, true, true); },
              [](frm_data_dir& d) {
                // Zero is the lower limit and is accepted, although the message for -1 asks for a
                // positive rate.
                d.txt_save_rate->setText("0");
                d.btn_exit->click();
              });
  EXPECT_EQ(stored("Save Rate"), "0");
}

TEST_F(DataDir, AHandEditedRateNeverTrapsTheStartUpDialog) {
  dtdr_init("Ostrel");
  // With the rate box visible, OK would refuse a negative rate and keep the dialog open.
  save_setting("Ostrel", "DataDir Settings", "Save Rate", "-5");
  // At start-up the rate box is hidden, so the user could not correct it:
  // no box may appear and OK takes the folder.
  with_dialog([] { show_save_options(false, false, false, false); }, [](frm_data_dir& d) { d.btn_exit->click(); });
  EXPECT_EQ(frm_data_dir::shown(), nullptr);
  EXPECT_NE(stored("Save Data Directory"), "<absent>");
}

TEST_F(DataDir, TheFileDialogChoosesThePathAndCancelGoesBack) {
  dtdr_init("Ostrel");
  fs::create_directories(path("runs"));
  std::vector<platform::FileDialogRequest> requests;
  // The hook returns this variable by reference to the test, so the callback below changes it
  // between clicks to play a different user answer.
  std::string answer = path("runs/test7");
  platform::set_file_dialog_hook([&](const platform::FileDialogRequest& r) {
    requests.push_back(r);
    return answer;
  });
  const std::string folder = data_save_dir();
  const std::string original = folder + "/Ostrel";
  with_dialog([] { show_save_options(true, true, true, true); },
              [&](frm_data_dir& d) {
                d.btn_fn->click();
                EXPECT_EQ(d.chosen_path(), path("runs/test7"));
                answer.clear();  // the user cancels the second time
                d.btn_fn->click();
                // Cancel goes back to the path the dialog opened with, not to the choice made just
                // before it.
                EXPECT_EQ(d.chosen_path(), original);
                answer = path("runs/test8");
                d.btn_fn->click();
                d.btn_exit->click();
              });
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[0].save);
  EXPECT_EQ(requests[0].title, "Save data in file " + original + ".000.cvs");
  EXPECT_EQ(requests[0].initial_name, original);
  EXPECT_EQ(requests[0].initial_dir, folder);
  // The chosen path "runs/test8" is split at its last part: the folder goes to one setting and the
  // name to the other.
  EXPECT_EQ(stored("Save Data Directory"), path("runs"));
  EXPECT_EQ(stored("Save Data Basename"), "test8");
}

TEST_F(DataDir, AFolderThatCannotBeWrittenIsRefused) {
  dtdr_init("Ostrel");
  // Never created, so a file cannot be written there.
  const std::string folder = path("nowhere");
  platform::set_file_dialog_hook([&](const platform::FileDialogRequest&) { return folder + "/run"; });
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("Unable to write to directory \"" + folder + "\"\r\nChoose another directory", platform::kOk);
  with_dialog([] { show_save_options(true, true, true, true); },
              [](frm_data_dir& d) {
                d.btn_fn->click();
                d.btn_exit->click();
                // The choice itself is accepted by the folder button; the refusal comes at OK, and
                // the form stays open for another choice.
                EXPECT_TRUE(d.isVisible());
                d.btn_cancel->click();
              });
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(stored("Save Data Directory"), "<absent>");
}

// A machine where no folder can be written until the user picks one.
class NoWriteableFolder : public DataDir {
 protected:
  void SetUp() override {
    DataDir::SetUp();
    fs::create_directories(path("usb"));
    // The first hook picks the folder to use and gives an empty text when there is none; the
    // second says whether a folder can be written. With "usb" as the one good folder, both must
    // agree or the start-up loop could not end.
    set_data_dir_folders_for_test(
        [this](const std::string& preferred, const std::string&) {
          return preferred == path("usb") ? preferred : std::string();
        },
        [this](const std::string& folder) { return folder == path("usb"); });
  }
};

TEST_F(NoWriteableFolder, AFolderChosenInTheDialogEndsTheLoop) {
  zelm_test::ScriptedMessages messages;
  // The parentheses are empty because no folder is in force. The answer is the position of a
  // button in "OK|End Program", so 0 is OK.
  messages.answer("Data Save Directory () is not writeable\r\nChoose a writeable directory.", 0);
  platform::set_file_dialog_hook([this](const platform::FileDialogRequest&) { return path("usb/data"); });
  // Here dtdr_init itself opens the dialog and does not return until a writeable folder has been
  // chosen.
  with_dialog([] { dtdr_init("Ostrel"); },
              [](frm_data_dir& d) {
                EXPECT_TRUE(d.txt_save_rate->isHidden());
                d.btn_fn->click();  // taken although the folder in force cannot be written
                d.btn_exit->click();
              });
  EXPECT_EQ(data_save_dir(), path("usb"));
  EXPECT_EQ(save_basename(), "data");
  // A single message shows that the folder was tested again after OK and found good, without
  // another round.
  EXPECT_EQ(messages.shown().size(), 1u);
}

TEST_F(NoWriteableFolder, TheUserCanEndTheProgramFromTheBox) {
  zelm_test::ScriptedMessages messages;
  zelm_test::EndProgramTrap trap;
  // Position 1 is the second button, End Program, so the dialog is never reached.
  messages.answer("is not writeable", 1);
  EXPECT_THROW(dtdr_init("Ostrel"), zelm_test::ProgramEnded);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].buttons, "OK|End Program");
}

}  // namespace
