// The file browser over a fixture drive on a headless machine: what a listing holds, and where
// Enter on a directory or a file leads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "letters/browser_listing.h"
#include "letters/file_browser.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/keys.h"
#include "platform/machine/machine.h"
#include "screen/screen.h"
#include "tests/shell/scripted_machine.h"
#include "tests/support/temp_folder.h"

using namespace letters;
using namespace screen;

namespace {

namespace fs = std::filesystem;
using platform::Key;

class FileBrowserTest : public ::testing::Test {
 protected:
  void Touch(const fs::path& relative) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "x";
  }
  void Directory(const fs::path& relative) { fs::create_directories(root_ / relative); }

  platform::Machine& Machine() {
    if (!machine_) {
      platform::MachineConfig config;
      config.headless = true;
      config.driveC = root_.string();
      config.sbModel = platform::SbModel::kNone;
      config.gusModel = platform::GusModel::kNone;
      machine_ = std::make_unique<platform::Machine>(config);
      scope_ = std::make_unique<platform::MachineScope>(*machine_);
      ScreenStartUp();
      SetGraphicsMode();
    }
    return *machine_;
  }

  // Browses with these keys waiting; an Esc behind them ends a browse the keys did not end.
  std::string Browse(std::string_view mask, std::initializer_list<Key> keys) {
    platform::Keyboard& keyboard = Machine().keyboard();
    while (keyboard.KeyWaiting()) keyboard.ReadKey();  // what an earlier browse left
    for (Key key : keys) keyboard.Press(key);
    Machine().keyboard().Press(Key::kEsc);
    return BrowseFiles(mask);
  }

  std::vector<std::string> Listing(std::string_view directory, bool modMode) {
    Machine();
    const int count = ListDirectory(directory, modMode);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(EntryName(BrowserList()[i]));
    return names;
  }

  testkit::TempFolder folder_{"qbx_browser"};
  const fs::path root_ = folder_.root();
  std::unique_ptr<platform::Machine> machine_;
  std::unique_ptr<platform::MachineScope> scope_;
};

TEST_F(FileBrowserTest, MoreThan1000EntriesListTheFirst1000) {
  for (int i = 0; i < 1003; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.MOD", i);
    Touch(name);
  }
  Touch("ZZ.TXT");
  for (const bool modMode : {false, true}) {
    const auto names = Listing("C:\\", modMode);
    ASSERT_EQ(names.size(), 1000u);
    EXPECT_EQ(names.front(), "F0000.MOD");
    EXPECT_EQ(names.back(), "F0999.MOD");
  }
}

TEST_F(FileBrowserTest, ModModeListsPlainDirectoriesAndModNamesOnly) {
  Touch("song.mod");
  Touch("notes.txt");
  Touch("MUSIC/inner.mod");
  Directory("ro");
  fs::permissions(root_ / "ro", fs::perms::owner_write | fs::perms::group_write,
                  fs::perm_options::remove);
  EXPECT_EQ(Listing("C:\\", true), (std::vector<std::string>{"MUSIC", "SONG.MOD"}));
  EXPECT_EQ(Listing("C:\\MUSIC\\", true), (std::vector<std::string>{".", "..", "INNER.MOD"}));
  EXPECT_EQ(Listing("C:\\", false),
            (std::vector<std::string>{"MUSIC", "NOTES.TXT", "RO", "SONG.MOD"}));
  EXPECT_EQ(BrowserList()[2].attribute, 0x11);
}

TEST_F(FileBrowserTest, DirectoryThatCannotBeListedIsEmpty) {
  Touch("a.txt");
  EXPECT_TRUE(Listing("C:\\NOWHERE\\", false).empty());
}

TEST_F(FileBrowserTest, EnterFollowsDirectoriesAndReturnsFiles) {
  Touch("a.txt");
  Touch("SUB/inner.txt");
  Directory("ro");
  fs::permissions(root_ / "ro", fs::perms::owner_write | fs::perms::group_write,
                  fs::perm_options::remove);
  // Root: A.TXT, RO, SUB. SUB: ".", "..", INNER.TXT.
  const struct {
    const char* name;
    std::initializer_list<Key> keys;
    const char* want;
  } table[] = {
      {"file in the start directory", {Key::kEnter}, "C:\\A.TXT"},
      {"into a directory",
       {Key::kDown, Key::kDown, Key::kEnter, Key::kDown, Key::kDown, Key::kEnter},
       "C:\\SUB\\INNER.TXT"},
      {"dot dot goes up",
       {Key::kDown, Key::kDown, Key::kEnter, Key::kDown, Key::kEnter, Key::kEnter},
       "C:\\A.TXT"},
      {"dot lists the same directory",
       {Key::kDown, Key::kDown, Key::kEnter, Key::kEnter, Key::kDown, Key::kDown, Key::kEnter},
       "C:\\SUB\\.\\INNER.TXT"},
      {"directory with another bit is a file", {Key::kDown, Key::kEnter}, "C:\\RO"},
      {"keypad Enter chooses", {Key::kKpEnter}, "C:\\A.TXT"},
      {"Esc", {Key::kDown, Key::kEsc}, "Er is escape gedrukt"},
  };
  for (const auto& row : table) EXPECT_EQ(Browse("*", row.keys), row.want) << row.name;
}

TEST_F(FileBrowserTest, EnterOnAnEmptyListingIsIgnored) {
  EXPECT_EQ(Browse("*", {Key::kEnter, Key::kDown, Key::kEnter}), "Er is escape gedrukt");
}

TEST_F(FileBrowserTest, ScrollingKeepsTheChosenEntry) {
  for (int i = 0; i < 70; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.TXT", i);
    Touch(name);
  }
  // Right four times: 15, 30, 45, then 60 scrolls by a column; Down, Up, Left back to 46.
  EXPECT_EQ(Browse("*", {Key::kRight, Key::kRight, Key::kRight, Key::kRight, Key::kDown, Key::kUp,
                         Key::kLeft, Key::kDown, Key::kEnter}),
            "C:\\F46.TXT");
}

}  // namespace

namespace {

// The page's last place over a drive of exactly 60 names and of 61, reached with more keys than
// the BIOS buffer holds, so the keys come one at a time as the browser waits for them: Down on
// place 59 stays on the last name or scrolls by a column onto the 61st; Right past the end
// leaves the selection.
TEST_F(FileBrowserTest, LastPlaceOfThePageOverSixtyAndSixtyOneNames) {
  for (int i = 0; i < 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.TXT", i);
    Touch(name);
  }
  const auto fromPlace59 = [&](std::initializer_list<Key> more) {
    std::vector<Key> keys(3, Key::kRight);
    keys.insert(keys.end(), 14, Key::kDown);
    keys.insert(keys.end(), more.begin(), more.end());
    keys.push_back(Key::kEnter);
    Machine().SetBackend(
        std::make_unique<ScriptedBackend>(std::deque<ScriptStep>(keys.begin(), keys.end())));
    return BrowseFiles("*");
  };
  EXPECT_EQ(fromPlace59({}), "C:\\F59.TXT");
  EXPECT_EQ(fromPlace59({Key::kDown}), "C:\\F59.TXT");
  EXPECT_EQ(fromPlace59({Key::kRight}), "C:\\F59.TXT");
  Touch("F60.TXT");
  EXPECT_EQ(fromPlace59({Key::kDown}), "C:\\F60.TXT");
  EXPECT_EQ(fromPlace59({Key::kDown, Key::kUp}), "C:\\F59.TXT");
  EXPECT_EQ(fromPlace59({Key::kDown, Key::kLeft}), "C:\\F45.TXT");
}

}  // namespace
