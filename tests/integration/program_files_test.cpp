// The program's own files on the drive, the data file and the songs, are never written by the
// letter screens: a new letter under their names is refused, and so is an append to them, or to
// a letter with the read-only attribute, whoever runs the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/integration/program_run.h"

namespace {

using ProgramFiles = IntegrationRun;
using Bytes = std::vector<uint8_t>;

const char* const kSbStart = "key S\nwait 60\nkey Space\nwait 100\n";

// Pixels of colour in the cells from column over count cells of row.
int PixelsOfColour(const MachineDump& dump, int column, int row, int count, uint8_t colour) {
  int pixels = 0;
  for (int y = 16 * row; y < 16 * row + 16; ++y)
    for (int x = 8 * column; x < 8 * (column + count); ++x)
      pixels += dump.video.at(640 * y + x) == colour;
  return pixels;
}

TEST_F(ProgramFiles, NeitherANewLetterNorAnAppendWritesThem) {
  const Bytes letter = {0x2D, 'x', 0x01, 0x1B};
  WriteDriveFile("NEW.MOD", ReadDriveFile("Datamod.QBX"));
  WriteDriveFile("OLD.LTR", letter);
  const std::vector<std::string> files = {"Datafile.qbx", "Datamod.QBX", "NEW.MOD", "OLD.LTR"};
  std::vector<Bytes> before;
  for (const auto& f : files) before.push_back(ReadDriveFile(f));

  // Make a letter under each name (the song as DOS spells it), then Esc out of the prompt.
  std::string script = kSbStart;
  const std::vector<std::string> names = {"DATAFILE.QBX", "datamod.qbx", "OLD.LTR"};
  for (const auto& name : names)
    script += "key Enter\nwait 5\ntext " + name + "\nkey Enter\nwait 3\ndump " +
              (Work() / ("make_" + name)).string() + "\nkey Esc\nwait 5\n";
  // NEW.MOD becomes the song that plays; the browser lists only it.
  script += MenuDownTo(4) + "key Enter\nwait 20\nkey Enter\nwait 20\n";
  // Append to the listing's first four names in turn, typing keys that would be recorded.
  for (int entry = 0; entry < 4; ++entry) {
    script += MenuDownTo(3) + "key Enter\nwait 10\n";
    for (int k = 0; k < entry; ++k) script += "key Down\nwait 1\n";
    script += "key Enter\nwait 10\ndump " +
              (Work() / ("append_" + std::to_string(entry))).string() +
              "\nkey Enter\nwait 1\nkey Esc\nwait 1\nkey Space\nwait 10\n";
  }
  const ProgramRun result = Run(script + ExitFromMenu(), {"--sb-card", "sb16"}, 4000);
  ASSERT_EQ(result.exitCode, 0) << result.output;

  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(ReadDriveFile(files[i]) == before[i]) << files[i];
  // The letter itself took the appender's two keys: Enter over its Esc, then Esc.
  EXPECT_EQ(ReadDriveFile("OLD.LTR"), (Bytes{0x2D, 'x', 0x1C, 0x0D, 0x01, 0x1B}));

  for (const auto& name : names) {
    const MachineDump dump = ReadDump(Work() / ("make_" + name));
    ASSERT_FALSE(dump.video.empty()) << name;
    EXPECT_GT(PixelsOfColour(dump, 20, 23, 25, 209), 100) << "no refusal for " << name;
  }
  // "Cannot write to that file! Pls press space." on row 20 for the three program files only.
  for (int entry = 0; entry < 4; ++entry) {
    const MachineDump dump = ReadDump(Work() / ("append_" + std::to_string(entry)));
    ASSERT_FALSE(dump.video.empty()) << entry;
    const int message = PixelsOfColour(dump, 20, 20, 43, 209);
    if (entry < 3)
      EXPECT_GT(message, 100) << files[entry];
    else
      EXPECT_EQ(message, 0) << files[entry];
  }
}

TEST_F(ProgramFiles, AnAppendToASongOfMusicOrAReadOnlyLetterIsRefused) {
  const Bytes letter = {0x2D, 'x', 0x01, 0x1B};
  WriteDriveFile("LOCKED.LTR", letter);
  ::chmod((Drive() / "LOCKED.LTR").c_str(), 0444);
  std::filesystem::create_directories(Drive() / "MUSIC");
  WriteDriveFile("MUSIC/MORNING.MOD", ReadDriveFile("Datamod.QBX"));
  const Bytes song = ReadDriveFile("MUSIC/MORNING.MOD");
  // The listing: DATAFILE.QBX, DATAMOD.QBX, LOCKED.LTR, MUSIC; in MUSIC: ., .., MORNING.MOD.
  const std::string picks[] = {"key Down\nwait 1\nkey Down\nwait 1\n",
                               "key Down\nwait 1\nkey Down\nwait 1\nkey Down\nwait 1\n"
                               "key Enter\nwait 10\nkey Down\nwait 1\nkey Down\nwait 1\n"};
  std::string script = kSbStart;
  for (int i = 0; i < 2; ++i)
    script += MenuDownTo(3) + "key Enter\nwait 10\n" + picks[i] + "key Enter\nwait 10\ndump " +
              (Work() / ("append_" + std::to_string(i))).string() +
              "\nkey Enter\nwait 1\nkey Esc\nwait 1\nkey Space\nwait 10\n";
  const ProgramRun result = Run(script + ExitFromMenu(), {"--sb-card", "sb16"}, 4000);
  ::chmod((Drive() / "LOCKED.LTR").c_str(), 0644);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ReadDriveFile("LOCKED.LTR"), letter);
  EXPECT_TRUE(ReadDriveFile("MUSIC/MORNING.MOD") == song);
  for (int i = 0; i < 2; ++i) {
    const MachineDump dump = ReadDump(Work() / ("append_" + std::to_string(i)));
    ASSERT_FALSE(dump.video.empty()) << i;
    EXPECT_GT(PixelsOfColour(dump, 20, 20, 43, 209), 100) << "no refusal for " << i;
  }
}

}  // namespace
