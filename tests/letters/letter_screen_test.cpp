// The recording loop of the letter screens when its file refuses the keys: the message on row 8
// in colour 209, drawn once, and the page still taking keys up to Esc.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "letters/letter_screen.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/keys.h"
#include "platform/devices/video.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "screen/screen.h"
#include "tests/support/temp_folder.h"

using namespace letters;
using namespace screen;

namespace {

namespace fs = std::filesystem;
using platform::Key;

// Pixels of colour in the cells from column over count cells of row.
int PixelsOfColour(platform::Machine& machine, int column, int row, int count, uint8_t colour) {
  const auto& memory = machine.video().memory();
  int pixels = 0;
  for (int y = 16 * row; y < 16 * row + 16; ++y)
    for (int x = 8 * column; x < 8 * (column + count); ++x) pixels += memory[640 * y + x] == colour;
  return pixels;
}

TEST(RecordLetter, RefusedWriteIsReportedOnceAndEditingGoesOn) {
  const testkit::TempFolder drive("qbx_record");
  const fs::path root = drive.root();
  drive.Write("LOCKED.LTR", "");
  platform::MachineConfig config;
  config.headless = true;
  config.driveC = root.string();
  config.sbModel = platform::SbModel::kNone;
  config.gusModel = platform::GusModel::kNone;
  platform::Machine machine(config);
  platform::MachineScope scope(machine);
  ScreenStartUp();
  SetGraphicsMode();
  for (int c = 0; c < 256; ++c) ActiveFont[16 * c + 3] = 0xFF;  // every glyph: one full row

  // A file opened for reading takes no write.
  const pc::FileHandle file = pc::DosOpen("LOCKED.LTR", pc::OpenMode::kRead);
  ASSERT_NE(file, pc::kNoFile);
  for (char32_t c : {U'a', U'b'}) machine.keyboard().TypeChar(c);
  machine.keyboard().Press(Key::kEsc);
  RecordLetter(file);
  pc::DosClose(file);

  const int message = static_cast<int>(std::string("Disk full! Keys are not being saved.").size());
  // Every glyph shows eight pixels of its colour; the spaces too, as this font has no blank.
  EXPECT_EQ(PixelsOfColour(machine, 1, 8, message, 209), 8 * message);
  EXPECT_EQ(PixelsOfColour(machine, 1 + message, 8, 1, 209), 0);
  // Both keys reached the page in the starting ink.
  EXPECT_EQ(PixelsOfColour(machine, 0, 9, 2, 215), 16);
  EXPECT_EQ(fs::file_size(root / "LOCKED.LTR"), 0u);
}

}  // namespace
