// The loaders of the resource data file over a fixture drive: a whole file, a short one and none.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "screen/dac.h"
#include "shell/resource_file.h"
#include "shell/shell_state.h"
#include "tests/screen/screen_fixture.h"

using namespace screen;
using namespace shell;

namespace {
namespace fs = std::filesystem;

// Byte a of the fixture file: a pattern that differs from block to block.
uint8_t FileByte(uint32_t a) {
  return static_cast<uint8_t>(a * 31 + a / 4096 + 1);
}

fs::path FixtureDrive() {
  return fs::temp_directory_path() / ("qbx_resource_" + std::to_string(::getpid()));
}

platform::MachineConfig DriveConfig() {
  platform::MachineConfig config = ScreenFixture::HeadlessConfig();
  config.driveC = FixtureDrive().string();
  return config;
}

class ResourceFileTest : public ScreenFixture {
 protected:
  ResourceFileTest() : ScreenFixture(PrepareDrive()) {
    PictureBuffer = picture_.data();
    SetGraphicsMode();
  }
  ~ResourceFileTest() override {
    CloseResourceFile();
    PictureBuffer = nullptr;
    fs::remove_all(FixtureDrive());
  }
  static platform::MachineConfig PrepareDrive() {
    fs::remove_all(FixtureDrive());
    fs::create_directories(FixtureDrive());
    return DriveConfig();
  }
  // Writes the first length bytes of the fixture file (none at all for -1).
  void WriteDataFile(int64_t length) {
    if (length < 0) return;
    std::ofstream out(FixtureDrive() / "Datafile.qbx", std::ios::binary);
    for (uint32_t a = 0; a < length; ++a) out.put(static_cast<char>(FileByte(a)));
  }
  std::vector<uint8_t> picture_ = std::vector<uint8_t>(kPictureBytes, 0);
};

TEST_F(ResourceFileTest, LayoutOffsetsFollowOneAnother) {
  EXPECT_EQ(kFontBytes * kFontCount, kMenuPaletteOffset);
  EXPECT_EQ(kMenuPaletteOffset + 768, kMenuPictureOffset);
  EXPECT_EQ(kMenuPictureOffset + kPictureBytes, kLetterPaletteOffset);
  EXPECT_EQ(kLetterPaletteOffset + 768, kLetterPictureOffset);
  EXPECT_EQ(kLetterPictureOffset + kPictureBytes, kResourceFileBytes);
}

TEST_F(ResourceFileTest, FontsAreReadFromTheirOffsetWhatEverTheFilePosition) {
  WriteDataFile(kResourceFileBytes);
  OpenResourceFile();
  for (uint8_t font : {uint8_t{19}, uint8_t{4}, uint8_t{0}}) {
    LoadFont(font);
    for (uint32_t k = 0; k < kFontBytes; ++k)
      ASSERT_EQ(ActiveFont[k], FileByte(kFontBytes * font + k)) << int{font} << ":" << k;
  }
}

TEST_F(ResourceFileTest, PaletteFillsEntries0To199AndLeavesTheRest) {
  WriteDataFile(kResourceFileBytes);
  OpenResourceFile();
  const auto before = machine_.dac().table();
  LoadScreenPalette(kMenuPaletteOffset);
  const auto& after = machine_.dac().table();
  for (uint32_t k = 0; k < 600; ++k)
    ASSERT_EQ(after[k], FileByte(kMenuPaletteOffset + k) & 63) << k;
  for (uint32_t k = 600; k < 768; ++k) ASSERT_EQ(after[k], before[k]) << k;
}

TEST_F(ResourceFileTest, PictureFillsRows0To99OfBank0) {
  WriteDataFile(kResourceFileBytes);
  OpenResourceFile();
  Pixel(0, 100) = 42;
  LoadScreenPicture(kLetterPictureOffset);
  for (uint32_t j = 0; j < kPictureBytes; ++j)
    ASSERT_EQ(Linear(j), FileByte(kLetterPictureOffset + j)) << j;
  EXPECT_EQ(Pixel(639, 99), FileByte(kLetterPictureOffset + 63999));
  EXPECT_EQ(Pixel(0, 100), 42);
  EXPECT_EQ(CurrentBank, 0);
}

TEST_F(ResourceFileTest, LetterBackgroundIsTheSameTwiceAndClearBelowTheHeader) {
  WriteDataFile(kResourceFileBytes);
  OpenResourceFile();
  for (uint8_t& b : machine_.video().memory()) b = 9;
  ShowLetterBackground();
  const auto first = machine_.video().memory();
  const auto palette = machine_.dac().table();
  ShowLetterBackground();
  EXPECT_EQ(machine_.video().memory(), first);
  EXPECT_EQ(machine_.dac().table(), palette);
  for (uint32_t a = 64000; a < 393216; ++a) ASSERT_EQ(Linear(a), 0) << a;
  EXPECT_EQ(Dac(0, 0), FileByte(kLetterPaletteOffset) & 63);
  EXPECT_EQ(CurrentBank, 0);
}

// A file that ends inside font 19: the bytes that exist arrive, the others keep their values.
TEST_F(ResourceFileTest, ShortFileDeliversWhatItHasAndLeavesTheRest) {
  WriteDataFile(kFontBytes * 19 + 1000);
  OpenResourceFile();
  for (uint32_t k = 0; k < kFontBytes; ++k) ActiveFont[k] = 0xAA;
  LoadFont(19);
  for (uint32_t k = 0; k < kFontBytes; ++k)
    ASSERT_EQ(ActiveFont[k], k < 1000 ? FileByte(kFontBytes * 19 + k) : 0xAA) << k;

  const auto palette = machine_.dac().table();
  LoadScreenPalette(kMenuPaletteOffset);
  EXPECT_EQ(machine_.dac().table(), palette);

  for (uint32_t j = 0; j < kPictureBytes; ++j) picture_[j] = static_cast<uint8_t>(j % 199 + 1);
  LoadScreenPicture(kMenuPictureOffset);
  for (uint32_t j = 0; j < kPictureBytes; ++j) ASSERT_EQ(Linear(j), j % 199 + 1) << j;
}

TEST_F(ResourceFileTest, MissingFileLeavesFontPaletteAndPictureBufferUnchanged) {
  OpenResourceFile();
  for (uint32_t k = 0; k < kFontBytes; ++k) ActiveFont[k] = static_cast<uint8_t>(k);
  for (uint32_t j = 0; j < kPictureBytes; ++j) picture_[j] = 5;
  const auto palette = machine_.dac().table();
  LoadFont(4);
  LoadScreenPalette(kMenuPaletteOffset);
  ShowLetterBackground();
  for (uint32_t k = 0; k < kFontBytes; ++k) ASSERT_EQ(ActiveFont[k], static_cast<uint8_t>(k));
  EXPECT_EQ(machine_.dac().table(), palette);
  for (uint32_t j = 0; j < kPictureBytes; ++j) ASSERT_EQ(Linear(j), 5) << j;
  EXPECT_EQ(CurrentBank, 0);
}

}  // namespace

// What start-up says of the file: nothing when it is whole, else one line that names it and the
// folder it was looked for in.
TEST_F(ResourceFileTest, ProblemNamesTheFileAndTheFolderOfAMissingShortOrUnreadableFile) {
  const std::string folder = fs::canonical(FixtureDrive()).string();
  EXPECT_EQ(ResourceFileProblem(),
            "Datafile.qbx is not in " + folder + ": fonts and pictures will be blank");
  WriteDataFile(kResourceFileBytes - 1);
  EXPECT_EQ(ResourceFileProblem(), "Datafile.qbx in " + folder + " is damaged (211455 of 211456 " +
                                       "bytes): fonts and pictures will be wrong");
  WriteDataFile(kResourceFileBytes);
  EXPECT_EQ(ResourceFileProblem(), "");
  // A folder of that name cannot be read as the file.
  fs::remove(FixtureDrive() / "Datafile.qbx");
  fs::create_directories(FixtureDrive() / "Datafile.qbx");
  EXPECT_EQ(ResourceFileProblem(),
            "Datafile.qbx in " + folder + " cannot be read: fonts and pictures will be blank");
}
