// The browser host run natively, its page a recorder: the key script's keys reach the program at
// the frames a headless run gives them, each frame's kept picture is the monitor's picture of
// that frame, and the mix comes frame by frame without a gap or an overlap, up to the frame's time.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/devices/dac.h"
#include "platform/devices/video.h"
#include "platform/hosts/browser/browser_run.h"
#include "platform/hosts/headless/headless_run.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/support/frame_renderer.h"

namespace {

struct KeyAt {
  int frame;
  uint16_t key;
  bool operator==(const KeyAt&) const = default;
};
std::vector<KeyAt> g_keys;

void WaitRetrace() {
  while (pc::PortRead8(0x3DA) & 8) {
  }
  while (!(pc::PortRead8(0x3DA) & 8)) {
  }
}

// Graphics mode, a line of a new colour each frame, and the keys as they come, for 40 frames.
void Painter() {
  g_keys.clear();
  pc::VesaSetMode(0x100);
  for (int frame = 1; frame <= 40; ++frame) {
    WaitRetrace();
    pc::PortWrite8(0x3C8, static_cast<uint8_t>(frame));
    for (int i = 0; i < 3; ++i) pc::PortWrite8(0x3C9, static_cast<uint8_t>(frame + 10 * i));
    for (int x = 0; x < 640; ++x) pc::VideoWindow()[640 * frame + x] = static_cast<uint8_t>(frame);
    while (pc::BiosKeyWaiting()) g_keys.push_back({frame, pc::BiosReadKey()});
  }
}

class Recorder : public platform::BrowserPage {
 public:
  void OnFrame(const platform::BrowserFrame& f) override {
    if (f.audioStart != audioEnd) gaps++;
    audioEnd = f.audioStart + f.audioFrames;
    if (audioEnd > f.audioDue) overruns++;
    lastDue = f.audioDue;
    if (!f.graphics || f.pictureSlot < 0) return;
    platform::Machine& machine = platform::CurrentMachine();
    std::vector<uint32_t> monitor(platform::kFramePixels);
    platform::RenderFrame(machine.video(), machine.dac(), f.frame, monitor.data());
    std::vector<uint8_t> rgba(platform::kFramePixels * 4);
    platform::RunningBrowserBackend()->pictures().Render(f.pictureSlot, rgba.data());
    for (int i = 0; i < platform::kFramePixels; ++i)
      if (monitor[i] !=
          static_cast<uint32_t>(rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2]))
        ++wrongPixels;
    ++pictures;
  }
  uint64_t audioEnd = 0, lastDue = 0;
  int gaps = 0, overruns = 0, pictures = 0, wrongPixels = 0;
};

std::vector<platform::ScriptCommand> Script() {
  return platform::ParseKeyScript("wait 5\nkey A\nwait 10\ntext hi\nkey Enter\n").commands;
}

TEST(BrowserHost, KeysPicturesAndTheMixComeFrameByFrame) {
  platform::MachineConfig config;
  config.gusModel = platform::GusModel::kNone;
  platform::HeadlessWatch quiet;
  quiet.echoConsole = false;
  ASSERT_EQ(platform::RunHeadless(config, Script(), quiet, Painter), 0);
  const std::vector<KeyAt> headless = g_keys;
  ASSERT_EQ(headless.size(), 4u);

  Recorder page;
  ASSERT_EQ(platform::RunBrowser(config, Script(), page, Painter), 0);
  EXPECT_EQ(g_keys, headless);
  EXPECT_GT(page.pictures, 35);
  EXPECT_EQ(page.wrongPixels, 0);
  EXPECT_EQ(page.gaps, 0);
  EXPECT_EQ(page.overruns, 0);
  // The Sound Blaster's idle output covers the run but for the resampler's few frames.
  EXPECT_GT(page.audioEnd + 2000, page.lastDue);
  EXPECT_EQ(platform::RunningBrowserBackend(), nullptr);
}

}  // namespace
