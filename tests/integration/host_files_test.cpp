// Letters kept under host names that DOS cannot show as they are: the browser lists them through
// their code page 437 alias, and reading one replays the host file's keys.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/integration/program_run.h"

namespace {

using HostFiles = IntegrationRun;

// Ink pixels (colours 201-215) in text row 9, the letter page's first row.
size_t InkInFirstRow(const MachineDump& dump) {
  size_t n = 0;
  for (size_t i = 640 * 144; i < 640 * 160 && i < dump.video.size(); ++i)
    if (dump.video[i] >= 201 && dump.video[i] <= 215) ++n;
  return n;
}

// Whether the cell at (column, row) shows glyph code of the default font in text colours.
bool CellShowsGlyph(const MachineDump& dump, const std::vector<uint8_t>& datafile, int column,
                    int row, uint8_t code) {
  constexpr size_t kDefaultFont = 4 * 4096;
  for (int r = 0; r < 16; ++r) {
    const uint8_t bits = datafile.at(kDefaultFont + 16 * code + r);
    for (int j = 0; j < 8; ++j) {
      const uint8_t pixel = dump.video.at(640 * (16 * row + r) + 8 * column + j);
      const bool ink = pixel >= 201 && pixel <= 215;
      if (ink != ((bits & (0x80 >> j)) != 0)) return false;
    }
  }
  return true;
}

TEST_F(HostFiles, LetterUnderANationalHostNameIsListedAndReadBack) {
  // "Hi" and Esc, as the composer records them.
  WriteDriveFile("brief \u00fc.txt", {0x23, 0x48, 0x17, 0x69, 0x01, 0x1B});
  const std::string script = "key N\nwait 3\nkey Space\nwait 10\n" + MenuDownTo(2) +
                             "key Enter\nwait 10\ndump " + (Work() / "list").string() +
                             "\nkey Enter\nwait 60\ndump " + (Work() / "read").string() +
                             "\nkey Space\nwait 10\n" + ExitFromMenu();
  const ProgramRun result = Run(script, {});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // The first name of the listing, "BRIEF\x81~1.TXT" from column 4 of row 9: its sixth cell is
  // the u with diaeresis of code page 437.
  std::ifstream in(Drive() / "Datafile.qbx", std::ios::binary);
  const std::vector<uint8_t> datafile{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
  const MachineDump list = ReadDump(Work() / "list");
  ASSERT_FALSE(list.video.empty());
  EXPECT_TRUE(CellShowsGlyph(list, datafile, 4, 9, 'B'));
  EXPECT_TRUE(CellShowsGlyph(list, datafile, 9, 9, 0x81));
  EXPECT_TRUE(CellShowsGlyph(list, datafile, 10, 9, '~'));

  const MachineDump read = ReadDump(Work() / "read");
  ASSERT_FALSE(read.video.empty());
  // Two glyphs of ink: the alias opened the host file (the data file would fill the page with
  // other colours, an unopened file would leave it blank).
  EXPECT_GT(InkInFirstRow(read), 20u);
  size_t inkBelow = 0;
  for (size_t i = 640 * 160; i < 640 * 400; ++i)
    if (read.video[i] >= 201 && read.video[i] <= 215) ++inkBelow;
  EXPECT_EQ(inkBelow, 0u);
}

}  // namespace
