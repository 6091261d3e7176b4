// The whole program on a headless machine with the UltraSound chosen: the port line, the default
// song heard, faded in (an 8-channel song starts at master 32) and faded out at exit.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>

#include "gus_fixture.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_state.h"
#include "platform/audio/audio_mixer.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/keys.h"
#include "platform/machine/backend.h"
#include "shell/shell_program.h"

using namespace gusplayer;
using namespace shell;

namespace gustest {
namespace {

struct Sample {
  uint32_t millisecond;
  uint16_t master;
  double rms;  // of the output since the previous sample
};

// Presses the script's keys at idle passes once the program waits, each after its condition
// holds; records the master volume and the loudness of the output along the way.
class Script : public platform::Backend {
 public:
  struct Step {
    std::function<bool()> ready;
    char32_t character = 0;
    platform::Key key = platform::Key::kNone;
  };
  explicit Script(std::deque<Step> steps) : steps_(std::move(steps)) {}

  void Idle(platform::Machine& machine) override {
    platform::Backend::Idle(machine);
    Listen(machine);
    if (++idles_ > 400000) throw std::runtime_error("the program waits past its script");
    if (steps_.empty() || machine.keyboard().KeyWaiting() || !steps_.front().ready()) return;
    if (steps_.front().character) {
      machine.keyboard().TypeChar(steps_.front().character);
    } else {
      machine.keyboard().Press(steps_.front().key);
    }
    steps_.pop_front();
    idles_ = 0;
  }
  void OnFrame(platform::Machine& machine, uint64_t frame) override {
    platform::Backend::OnFrame(machine, frame);
    Listen(machine);
  }

  std::vector<Sample> samples;

 private:
  void Listen(platform::Machine& machine) {
    int16_t frames[2 * 512];
    double sum = 0;
    size_t count = 0;
    for (size_t got; (got = machine.audio().Pull(frames, 512)) > 0; count += got)
      for (size_t i = 0; i < 2 * got; ++i) sum += static_cast<double>(frames[i]) * frames[i];
    if (count == 0) return;
    samples.push_back({Gus.MillisecondCounter.load(), Gus.MasterVolume.load(),
                       std::sqrt(sum / static_cast<double>(2 * count))});
  }

  std::deque<Step> steps_;
  int idles_ = 0;
};

std::vector<uint8_t> EightChannelSong() {
  ModSong song;
  song.tag = "8CHN";
  song.channels = 8;
  std::vector<uint8_t> square(64);
  for (size_t i = 0; i < square.size(); ++i) square[i] = i % 32 < 16 ? 90 : 0xA6;
  song.Sample(1) = {32, 0, 48, 0, 32, square};
  for (int r = 0; r < 64; r += 8) song.Cell(0, r, r / 8 % 8, 1, 214 + 16 * (r / 8));
  return song.Bytes();
}

TEST(Program, UltraSoundPlaysTheDefaultSongFadedInAndOut) {
  const testkit::TempFolder drive("qbx_gus");
  std::filesystem::copy_file(std::filesystem::path(QUILLBOX_BINARY_DIR) / "Datafile.qbx",
                             drive / "Datafile.qbx");
  drive.Write("DATAMOD.QBX", EightChannelSong());
  platform::Machine machine(GusCardConfig(drive.root()));
  platform::MachineScope scope(machine);
  auto always = [] { return true; };
  std::deque<Script::Step> steps = {{always, U'G'}, {always, U' '}};
  // Two seconds of music in the menu, then down to "Exit program".
  steps.push_back({[] { return Gus.MillisecondCounter.load() > 2000; }, 0, platform::Key::kDown});
  for (int i = 0; i < 5; ++i) steps.push_back({always, 0, platform::Key::kDown});
  steps.push_back({always, 0, platform::Key::kEnter});
  auto backend = std::make_unique<Script>(steps);
  Script& script = *backend;
  machine.SetBackend(std::move(backend));

  QuillboxProgram();

  const std::string& console = machine.consoleTranscript();
  EXPECT_NE(console.find("What sound do you have ? SoundBlaster, GUS or NoSound ? (S,G,N)\r\n"
                         "Using UltraSound at base address 240h\r\n"),
            std::string::npos)
      << console;
  EXPECT_FALSE(Gus.GusPlaying);
  EXPECT_EQ(Gus.MasterVolume.load(), 0);

  // The fade in: master 32 to 64 in about 320 ms of the player's clock.
  uint32_t reached32 = 0, reached64 = 0, leftFull = 0, reachedOne = 0;
  double loudest = 0;
  for (const Sample& s : script.samples) {
    if (!reached32 && s.master == 32 && s.millisecond > 0) reached32 = s.millisecond;
    if (!reached64 && s.master == 64) reached64 = s.millisecond;
    if (reached64 && !leftFull && s.master < 64) leftFull = s.millisecond;
    if (leftFull && !reachedOne && s.master == 1) reachedOne = s.millisecond;
    if (reached64 && !leftFull) loudest = std::max(loudest, s.rms);
  }
  ASSERT_GT(reached64, 0u);
  EXPECT_NEAR(reached64 - reached32, 320.0, 40.0);
  // The fade out: 64 steps of 10 ms, the last one ending the fade.
  ASSERT_GT(reachedOne, 0u);
  EXPECT_NEAR(reachedOne - leftFull, 630.0, 40.0);
  EXPECT_GT(loudest, 500.0);  // the song is heard
  RecordProperty("fade_in_ms", std::to_string(reached64 - reached32));
  RecordProperty("fade_out_ms", std::to_string(reachedOne - leftFull));
  RecordProperty("loudest_rms", std::to_string(loudest));
}

}  // namespace
}  // namespace gustest
