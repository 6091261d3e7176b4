// Drive C: over the user's folder with the shipped, read-only folder beneath it: what shows,
// what reads, and every write that must be refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

// Each test gets two host folders, own_ and shipped_, that Dos presents as one drive. Put and Get
// touch the host folders directly, while List and ReadAll go through Dos, so a test can tell what
// the drive shows from what really changed in each folder.
class DriveLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(own_ = base_ / "own");
    fs::create_directories((shipped_ = base_ / "shipped") / "MUSIC");
    Put(shipped_ / "Datafile.qbx", "data");
    Put(shipped_ / "Datamod.QBX", "song");
    Put(shipped_ / "MUSIC" / "MORNING.MOD", "morning");
    // Both folders hold a readme.txt with different text and length, 14 bytes here and 9 in the
    // user's, so a listing or a read shows which one won.
    Put(shipped_ / "readme.txt", "shipped readme");
    Put(own_ / "readme.txt", "my readme");
    Put(own_ / "LETTER.LTR", "ab");
    config_.driveC = own_.string();
    config_.shippedFiles = shipped_.string();
  }
  static void Put(const fs::path& path, const std::string& text) { testkit::WriteFile(path, text); }
  static std::string Get(const fs::path& path) { return testkit::ReadFile(path); }
  // Built on first use, after SetUp has filled in both folders of config_.
  Dos& dos() {
    if (!dos_) dos_ = std::make_unique<Dos>(config_, memory_.data());
    return *dos_;
  }
  // "NAME attribute size" of every entry a search finds.
  std::vector<std::string> List(std::string_view pattern) {
    // Attributes are printed in decimal: 33 is 21h, 32 is 20h, 17 is 11h and 16 is 10h.
    std::vector<std::string> out;
    pc::FindData found;
    for (int rc = dos().FindFirst(pattern, pc::kAttrDirectory, found); rc == 0;
         rc = dos().FindNext(found))
      out.push_back(found.name + " " + std::to_string(found.attribute) + " " +
                    std::to_string(found.size));
    return out;
  }
  std::string ReadAll(std::string_view path) {
    const pc::FileHandle f = dos().Open(path, pc::OpenMode::kRead);
    if (f == pc::kNoFile) return "<none>";
    std::string text(static_cast<size_t>(dos().FileSize(f)), '\0');
    dos().Read(f, text.data(), static_cast<uint32_t>(text.size()));
    dos().Close(f);
    return text;
  }

  testkit::TempFolder folder_{"qbx_layers"};
  // Initialised from folder_, so it must stay declared after it.
  const fs::path base_ = folder_.root();
  fs::path own_, shipped_;
  MachineConfig config_;
  std::vector<uint8_t> memory_ = std::vector<uint8_t>(640 * 1024);
  std::unique_ptr<Dos> dos_;
};

TEST_F(DriveLayersTest, TheRootAndMusicShowBothFoldersTheUsersNameWinning) {
  // 20h archive, 21h archive and read-only, 11h directory and read-only.
  EXPECT_EQ(List("C:\\*.*"),
            (std::vector<std::string>{"DATAFILE.QBX 33 4", "DATAMOD.QBX 33 4", "LETTER.LTR 32 2",
                                      "MUSIC 17 0", "README.TXT 32 9"}));
  EXPECT_EQ(List("C:\\MUSIC\\*.MOD"), (std::vector<std::string>{"MORNING.MOD 33 7"}));
  // A MUSIC of the user's own: both folders' songs.
  fs::create_directory(own_ / "MUSIC");
  Put(own_ / "MUSIC" / "MINE.MOD", "mine");
  // The user's MUSIC appeared after the Dos was built and had already searched, so the folders
  // must be looked up at each search and not remembered. Songs of both come in one name order,
  // each with its own attribute.
  EXPECT_EQ(List("C:\\MUSIC\\*.*"),
            (std::vector<std::string>{". 16 0", ".. 16 0", "MINE.MOD 32 4", "MORNING.MOD 33 7"}));
  // Going up from MUSIC must lead to the merged root, not to the parent of one host folder: the
  // two DATA files are found only in the shipped one.
  EXPECT_EQ(List("C:\\MUSIC\\..\\DATA*.*").size(), 2u);  // the root again, without . and ..
}

TEST_F(DriveLayersTest, ShippedFilesReadFromTheirFolderAndSeeThemselves) {
  EXPECT_EQ(ReadAll("Datafile.qbx"), "data");
  EXPECT_EQ(ReadAll("C:\\MUSIC\\morning.mod"), "morning");
  EXPECT_EQ(ReadAll("README.TXT"), "my readme");
  const pc::FileHandle f = dos().Open("DATAMOD.QBX", pc::OpenMode::kRead);
  ASSERT_NE(f, pc::kNoFile);
  // The handle and the path must lead to the same shipped file although their spellings differ.
  EXPECT_TRUE(dos().SameFile(f, "C:\\Datamod.QBX"));
  EXPECT_FALSE(dos().SameFile(f, "Datafile.qbx"));
  dos().Close(f);
  EXPECT_EQ(dos().Resolve("MUSIC\\MORNING.MOD"), fs::canonical(shipped_ / "MUSIC" / "MORNING.MOD"));
  // The path would come back into the user's own folder on the host, but it first steps above the
  // drive's root, and that alone refuses it.
  EXPECT_TRUE(dos().Resolve("..\\own\\LETTER.LTR").empty());  // neither folder is left
}

TEST_F(DriveLayersTest, EveryWriteToAShippedNameIsRefusedAndChangesNothing) {
  for (const char* path : {"Datafile.qbx", "C:\\DATAMOD.QBX", "MUSIC\\MORNING.MOD"}) {
    for (const pc::OpenMode mode : {pc::OpenMode::kWrite, pc::OpenMode::kReadWrite})
      EXPECT_EQ(dos().Open(path, mode), pc::kNoFile) << path;
    EXPECT_EQ(dos().Create(path), pc::kNoFile) << path;
    pc::FileHandle file = pc::kNoFile;
    // A name present only in the shipped folder counts as taken, so a new file cannot be made in
    // the user's folder to hide it.
    EXPECT_EQ(dos().CreateNew(path, file), pc::kDosFileExists) << path;
    EXPECT_EQ(file, pc::kNoFile) << path;
  }
  // A new file in the shipped MUSIC, which the user's folder does not have, is refused too.
  pc::FileHandle file = pc::kNoFile;
  // The name is free but its directory exists only in the shipped folder, so the error is access
  // denied and not file exists or path not found.
  EXPECT_EQ(dos().CreateNew("C:\\MUSIC\\NEW.MOD", file), pc::kDosAccessDenied);
  EXPECT_EQ(Get(shipped_ / "Datafile.qbx"), "data");
  EXPECT_EQ(Get(shipped_ / "Datamod.QBX"), "song");
  EXPECT_EQ(Get(shipped_ / "MUSIC" / "MORNING.MOD"), "morning");
  EXPECT_FALSE(fs::exists(shipped_ / "MUSIC" / "NEW.MOD"));
  // A refused write must not leave a copy in the user's folder either, since that copy would then
  // hide the shipped file.
  EXPECT_FALSE(fs::exists(own_ / "Datafile.qbx"));
  EXPECT_FALSE(fs::exists(own_ / "DATAMOD.QBX"));
}

TEST_F(DriveLayersTest, NewFilesAndTheUsersOwnGoToTheUsersFolder) {
  pc::FileHandle file = pc::kNoFile;
  ASSERT_EQ(dos().CreateNew("C:\\NEW.LTR", file), 0);
  EXPECT_EQ(dos().Write(file, "xy", 2), 2);
  dos().Close(file);
  EXPECT_EQ(Get(own_ / "NEW.LTR"), "xy");
  fs::create_directory(own_ / "MUSIC");
  // The same path is refused while only the shipped folder has a MUSIC. With a MUSIC in the user's
  // folder, the file has somewhere to go.
  ASSERT_EQ(dos().CreateNew("C:\\MUSIC\\NEW.MOD", file), 0);
  dos().Close(file);
  EXPECT_TRUE(fs::exists(own_ / "MUSIC" / "NEW.MOD"));
  // The user's own file of a name both folders have is the user's to write.
  file = dos().Open("README.TXT", pc::OpenMode::kReadWrite);
  ASSERT_NE(file, pc::kNoFile);
  dos().Close(file);
  // Opening the user's readme for writing must not reach the shipped file of the same name.
  EXPECT_EQ(Get(shipped_ / "readme.txt"), "shipped readme");
}

}  // namespace
}  // namespace platform
