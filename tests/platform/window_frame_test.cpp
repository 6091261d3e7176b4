// The window's picture rendered again only where it changed: the result always equals a whole
// RenderFrame, and rows() names no fewer rows than changed.
#include <gtest/gtest.h>

#include <vector>

#include "platform/devices/dac.h"
#include "platform/devices/video.h"
#include "platform/hosts/sdl/frame_source.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/support/frame_renderer.h"

namespace {

void ExpectSameAsWhole(platform::Machine& m, const platform::FrameSource& source, uint64_t frame) {
  std::vector<uint32_t> whole(platform::kFramePixels);
  platform::RenderFrame(m.video(), m.dac(), frame, whole.data());
  for (int i = 0; i < platform::kFramePixels; ++i)
    ASSERT_EQ(source.pixels()[i], whole[static_cast<size_t>(i)]) << "pixel " << i;
}

int MarkedRows(const platform::FrameSource& source) {
  int n = 0;
  for (bool r : source.rows()) n += r ? 1 : 0;
  return n;
}

TEST(FrameSource, RendersOnlyTheRowsWhoseBytesOrColoursChanged) {
  platform::MachineConfig config;
  config.sbModel = platform::SbModel::kNone;
  config.gusModel = platform::GusModel::kNone;
  platform::Machine m{config};
  platform::MachineScope scope(m);
  platform::FrameSource source;
  // Text mode first: all of it.
  source.Render(m.video(), m.dac(), 0);
  EXPECT_EQ(MarkedRows(source), platform::kScreenHeight);
  ExpectSameAsWhole(m, source, 0);
  // Graphics: a mode change renders all; then nothing changed, nothing marked.
  pc::VesaSetMode(0x100);
  auto& memory = m.video().memory();
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x)
      memory[static_cast<size_t>(y * 640 + x)] = static_cast<uint8_t>(y < 100 ? 7 : 9);
  source.Render(m.video(), m.dac(), 1);
  EXPECT_EQ(MarkedRows(source), platform::kScreenHeight);
  source.Render(m.video(), m.dac(), 2);
  EXPECT_EQ(MarkedRows(source), 0);
  ExpectSameAsWhole(m, source, 2);
  // One pixel in row 250, and a new colour for entry 7 (rows 0-99 use it).
  memory[250 * 640 + 3] = 200;
  pc::PortWrite8(0x3C8, 7);
  for (int c = 0; c < 3; ++c) pc::PortWrite8(0x3C9, 63);
  source.Render(m.video(), m.dac(), 3);
  EXPECT_EQ(MarkedRows(source), 101);
  EXPECT_TRUE(source.rows()[0]);
  EXPECT_TRUE(source.rows()[99]);
  EXPECT_FALSE(source.rows()[100]);
  EXPECT_TRUE(source.rows()[250]);
  ExpectSameAsWhole(m, source, 3);
  // A colour that came into row 250 with that one pixel: changing it repaints the row.
  pc::PortWrite8(0x3C8, 200);
  for (int c = 0; c < 3; ++c) pc::PortWrite8(0x3C9, 21);
  source.Render(m.video(), m.dac(), 4);
  EXPECT_EQ(MarkedRows(source), 1);
  EXPECT_TRUE(source.rows()[250]);
  ExpectSameAsWhole(m, source, 4);
  // Back to text mode: all again.
  pc::BiosSetTextMode();
  pc::ConsoleWrite("back");
  source.Render(m.video(), m.dac(), 4);
  EXPECT_EQ(MarkedRows(source), platform::kScreenHeight);
  ExpectSameAsWhole(m, source, 4);
}

}  // namespace
