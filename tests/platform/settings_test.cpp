// The settings file and where an installed program keeps its files: reading (and the damaged
// lines it names), writing, keeping changed settings, and the folders found from the
// environment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/hosts/install_paths.h"
#include "platform/hosts/settings_file.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so the folder and the paths under it are set up
// afresh each time. Tests lay down exact file text with Put, call the settings or folder functions
// on it, and check the parsed result or the bytes that Get reads back.
class SettingsTest : public ::testing::Test {
 protected:
  static void Put(const fs::path& path, const std::string& text) { testkit::WriteFile(path, text); }
  static std::string Get(const fs::path& path) { return testkit::ReadFile(path); }
  testkit::TempFolder folder_{"qbx_settings"};
  // Must stay declared after folder_: members are initialised in declaration order, and this one
  // is taken from the folder's root.
  const fs::path base_ = folder_.root();
};

TEST_F(SettingsTest, ADamagedFileIsNamedByItsFirstBadLine) {
  const struct {
    const char* text;
    const char* problem;  // empty: the file reads well
  } cases[] = {
      {"# comments\n; and more\n\n[quillbox]\nvolume = -6\nsb-card = \"sb2\"\n", ""},
      {"volume = -6\nvolume = 99\n", "line 2: --volume needs a level in dB from -60 to +24"},
      {"fullscreen\n", "line 1: not a setting (name = value): fullscreen"},
      {"\n\ncolour = blue\n", "line 3: no setting is called \"colour\""},
      {"write-config = true\n", "line 1: no setting is called \"write-config\""},
      {"[window]\nscale = 3\n", "line 1: not a setting (name = value): [window]"},
      {"scale = 9\n", "line 1: --scale needs a number from 1 to 8"},
  };
  for (const auto& c : cases) {
    Put(base_ / "q.ini", c.text);
    const SettingsRead read = ReadSettings(base_ / "q.ini");
    // A damaged file still counts as found; the damage shows only in problem.
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.problem, c.problem) << c.text;
  }
  EXPECT_FALSE(ReadSettings(base_ / "missing.ini").found);
}

// Goes the full round: options to settings text, to a file, to lines, and back through
// ParseOptions beside a second command line.
TEST_F(SettingsTest, WrittenSettingsReadBackAndTheCommandLineWins) {
  const ParsedOptions given =
      ParseOptions({"quillbox", "--volume", "-6", "--sb-card", "sb2", "--fullscreen", "--aspect",
                    "--env", "A=1", "--env", "B=2", "--gus-port", "260", "--headless"});
  ASSERT_EQ(given.error, "");
  std::string error;
  // Nothing here creates "sub", so the write has to make the missing folder itself.
  ASSERT_TRUE(WriteSettingsFile(base_ / "sub" / "q.ini", SettingsText(given.settings), error));
  const std::string text = Get(base_ / "sub" / "q.ini");
  // The leading newline in these searches ties the match to the start of a line, so a
  // commented-out setting can't pass for a live one.
  EXPECT_NE(text.find("\n# master volume, -60 to +24 (default 0)\nvolume = -6\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n# stereo-width =\n"), std::string::npos);  // not given: a comment
  EXPECT_NE(text.find("\naspect = 4:3\n"), std::string::npos);
  EXPECT_EQ(text.find("\nheadless"), std::string::npos);  // a headless run's own, never kept

  const SettingsRead read = ReadSettings(base_ / "sub" / "q.ini");
  ASSERT_EQ(read.problem, "");
  const char* argv[] = {"quillbox", "--sb-card", "sbpro"};
  const ParsedOptions merged = ParseOptions(WithSettings(read.lines, 3, argv));
  ASSERT_EQ(merged.error, "");
  const MachineConfig& c = merged.config;
  EXPECT_EQ(c.volumeDb, -6.0);
  EXPECT_EQ(c.sbModel, SbModel::kSbPro);  // the command line's
  EXPECT_TRUE(c.fullscreen);
  EXPECT_TRUE(c.aspect);
  // The port is read as hexadecimal: "260" becomes 0x260, which is 608.
  EXPECT_EQ(c.gusPort, 0x260);
  // The first command line had --headless, but the saved text leaves it out, so the merged run is
  // not headless.
  EXPECT_FALSE(c.headless);
  // A repeated --env adds an entry instead of replacing the one before, and the order survives the
  // file.
  ASSERT_EQ(c.env.size(), 2u);
  EXPECT_EQ(c.env[1], (std::pair<std::string, std::string>{"B", "2"}));
}

TEST_F(SettingsTest, KeptSettingsReplaceTheirLastLineAndLeaveTheRest) {
  Put(base_ / "q.ini", "# mine\nvolume = -2\nscale = 3\nvolume = -4\n");
  std::string error;
  // Of the two volume lines only the later one, -4, becomes -8. The file has no fullscreen line,
  // so that setting is added at the end.
  ASSERT_TRUE(KeepSettings(base_ / "q.ini", {{"volume", "-8"}, {"fullscreen", "true"}}, error));
  EXPECT_EQ(Get(base_ / "q.ini"),
            "# mine\nvolume = -2\nscale = 3\nvolume = -8\nfullscreen = true\n");
  ASSERT_TRUE(KeepSettings(base_ / "new" / "q.ini", {{"volume", "2"}}, error));
  const SettingsRead read = ReadSettings(base_ / "new" / "q.ini");
  ASSERT_EQ(read.problem, "");
  ASSERT_EQ(read.lines.size(), 1u);
  EXPECT_EQ(read.lines[0].value, "2");
}

TEST_F(SettingsTest, AnInstalledProgramHasItsSharedFolderAndNoDataFileBesideIt) {
  Put(base_ / "usr" / "share" / "quillbox" / "Datafile.qbx", "data");
  fs::create_directories(base_ / "usr" / "bin");
  // The program file itself is never created; the shared folder is found from its path alone.
  EXPECT_EQ(InstalledShippedFolder(base_ / "usr" / "bin" / "quillbox"),
            base_ / "usr" / "share" / "quillbox");
  // A build folder holds its data file beside the program.
  Put(base_ / "usr" / "bin" / "Datafile.qbx", "data");
  // The data file now beside the program rules out the installed layout, though usr/share/quillbox
  // still exists.
  EXPECT_FALSE(InstalledShippedFolder(base_ / "usr" / "bin" / "quillbox"));
  EXPECT_TRUE(ShippedFolderOf(base_ / "usr" / "bin" / "quillbox"));
  EXPECT_FALSE(ShippedFolderOf(base_ / "elsewhere" / "bin" / "quillbox"));
}

TEST_F(SettingsTest, TheDriveAndSettingsFollowTheUsersFolders) {
  const fs::path home = base_ / "home";
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  // With no user-dirs.dirs yet, the drive folder falls back to the home folder.
  EXPECT_EQ(UserDriveFolder(), home / "Quillbox");
  EXPECT_EQ(DefaultSettingsFile(), home / ".config" / "quillbox" / "quillbox.ini");
  const struct {
    const char* line;
    fs::path drive;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", home / "Dokumente" / "Quillbox"},
      {"XDG_DOCUMENTS_DIR=\"/data/docs\"", fs::path("/data/docs/Quillbox")},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"", home / "Quillbox"},  // none configured
      {"# XDG_DOCUMENTS_DIR=\"$HOME/Other\"", home / "Quillbox"},
  };
  for (const auto& c : cases) {
    // The music entry comes first, so the documents entry has to be picked out by name.
    Put(home / ".config" / "user-dirs.dirs",
        std::string("XDG_MUSIC_DIR=\"$HOME/Music\"\n") + c.line + "\n");
    EXPECT_EQ(UserDriveFolder(), c.drive) << c.line;
  }
  ::setenv("XDG_CONFIG_HOME", (base_ / "cfg").c_str(), 1);
  Put(base_ / "cfg" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  // The file under XDG_CONFIG_HOME is used, not the one left in home/.config by the loop, while
  // $HOME inside it still expands to the home folder.
  EXPECT_EQ(UserDriveFolder(), home / "Docs" / "Quillbox");
  EXPECT_EQ(DefaultSettingsFile(), base_ / "cfg" / "quillbox" / "quillbox.ini");
}

}  // namespace
}  // namespace platform
