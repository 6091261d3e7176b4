// The letter tool's parts: the pen model that `info` counts with moves exactly as the program's
// interpreter does, and the page reader reads every character code back from the code font.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host_tools/letter/letter_info.h"
#include "host_tools/letter/page_text.h"
#include "letters/letter_keys.h"
#include "platform/devices/video.h"
#include "platform/machine/machine.h"
#include "screen/regions.h"
#include "screen/screen.h"

namespace {

using namespace host_tools;
using namespace letters;
using namespace screen;

class LetterToolParts : public ::testing::Test {
 protected:
  LetterToolParts() : machine_(Config()), scope_(machine_) {
    ScreenStartUp();
    SetGraphicsMode();
  }

  static platform::MachineConfig Config() {
    platform::MachineConfig config;
    config.headless = true;
    config.sbModel = platform::SbModel::kNone;
    config.gusModel = platform::GusModel::kNone;
    return config;
  }

  platform::Machine machine_;
  platform::MachineScope scope_;
};

TEST_F(LetterToolParts, PenModelMovesAsTheProgramsInterpreter) {
  // Keys weighted towards the ones that move the pen down and on, so that the page's edges come
  // often; Home (a fresh page) now and then.
  const uint8_t scans[] = {
      kScanEsc,  kScanBackspace, kScanTab,  kScanTab,   kScanEnter, kScanEnter, kScanUp,
      kScanDown, kScanDown,      kScanLeft, kScanRight, 59,         64,         134,
      0x1E,      0x1E,           0x1E,      0x1E,       0x39,       0x53};
  std::mt19937 random(21);
  PenState pen;
  StartLetterPage(pen);
  PenModel model;
  for (int i = 0; i < 3000; ++i) {
    const uint8_t scan = random() % 500 == 0 ? kScanHome : scans[random() % std::size(scans)];
    const auto character = static_cast<uint8_t>(random() % 256);
    ReplayKeyEvent(pen, scan, character);
    model.Replay(scan, character);
    ASSERT_EQ(model.pen.column, pen.column) << "event " << i;
    ASSERT_EQ(model.pen.row, pen.row) << "event " << i;
    ASSERT_EQ(model.pen.ink, pen.ink) << "event " << i;
  }
  EXPECT_GT(model.scrolls, 100u);
  EXPECT_GT(model.pages, 2u);
}

TEST_F(LetterToolParts, PageReaderTellsEveryCodeAndInkOfTheCodeFont) {
  const std::vector<uint8_t> font = CodeFont();
  std::copy(font.begin(), font.end(), ActiveFont);
  for (int code = 0; code < 256; ++code)
    DrawGlyph(static_cast<uint8_t>(code % 80), static_cast<uint8_t>(9 + code / 80),
              static_cast<uint8_t>(code), static_cast<uint8_t>(201 + code % 15));
  // A stray star pixel in a glyph's background changes nothing; the cursor's cell reads the
  // saved cell.
  PutPixel(8 * 5 + 7, 16 * 9 + 9, 230);
  SaveCell(3, 9);
  DrawCursor(3, 9);
  const PageCells page = ReadPage(machine_.video().memory().data(), SavedCell);
  for (int code = 0; code < 256; ++code) {
    const PageCell& cell = page[(code / 80) * kPageColumns + code % 80];
    EXPECT_EQ(cell.code, code);
    EXPECT_EQ(cell.ink, 201 + code % 15);
    EXPECT_FALSE(cell.unreadable);
  }
  EXPECT_EQ(page[4 * kPageColumns].ink, 0) << "row 13 is blank";
}

}  // namespace
