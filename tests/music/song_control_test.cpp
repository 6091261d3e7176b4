// The sound front on both cards, on a headless machine whose drive C: holds the built songs: a
// song starts, gives way to another and ends; and a player reset to its start state plays a
// second run in the same process exactly as the first.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gusplayer/gus_card.h"
#include "gusplayer/gus_player.h"
#include "gusplayer/gus_state.h"
#include "music/song_control.h"
#include "platform/hosts/host_tool.h"
#include "platform/pc.h"
#include "sbplayer/sb_player.h"
#include "sbplayer/sb_state.h"

namespace {

using music::Device;

// The card set-up as the program's sound question makes it.
void SetUpCard(Device device) {
  if (device == Device::kSoundBlaster) {
    sbplayer::SbStartUp();
    sbplayer::SbSetExitCleanup(1);
    ASSERT_TRUE(sbplayer::SbDetect());
    sbplayer::SbResetDsp();
    sbplayer::SbSetRowLength(66);
    sbplayer::SbSetMixRate(22);
  } else {
    gusplayer::GusStartUp();
    gusplayer::GusResetCard();
  }
}

platform::MachineConfig CardMachine(Device device) {
  platform::MachineConfig config;
  config.headless = true;
  config.driveC = QUILLBOX_BINARY_DIR;
  config.sbModel =
      device == Device::kSoundBlaster ? platform::SbModel::kSb16 : platform::SbModel::kNone;
  config.gusModel =
      device == Device::kUltraSound ? platform::GusModel::kGus : platform::GusModel::kNone;
  config.env.emplace_back("ULTRASND", "240,3,3,5,5");
  return config;
}

// Plays the songs one after the other for `seconds` each on a fresh machine and returns the mix.
std::vector<int16_t> Play(Device device, const std::vector<std::string>& songs, int seconds) {
  platform::ToolMachine machine(CardMachine(device));
  std::vector<int16_t> mix;
  std::vector<int16_t> frames(2 * 4096);
  const auto pull = [&] {
    while (size_t got = machine.PullMix(frames.data(), frames.size() / 2))
      mix.insert(mix.end(), frames.begin(), frames.begin() + static_cast<long>(2 * got));
  };
  SetUpCard(device);
  for (size_t i = 0; i < songs.size(); ++i) {
    const music::SongLoad load =
        i == 0 ? music::StartSong(device, songs[i]) : music::ReplaceSong(device, songs[i]);
    EXPECT_EQ(load, music::SongLoad::kLoaded) << songs[i];
    for (int ms = 0; ms < 1000 * seconds; ms += 100) {
      pc::DelayMs(100);
      pull();
    }
  }
  music::StopSong(device, music::Ending::kFadeOut);
  music::ReleaseCard(device);
  machine.FlushCardRecordings();
  pull();
  machine.RunExitChain();
  return mix;
}

bool Audible(const std::vector<int16_t>& mix, size_t from, size_t to) {
  for (size_t i = from; i < to && i < mix.size(); ++i)
    if (mix[i] > 1000 || mix[i] < -1000) return true;
  return false;
}

class SongControl : public ::testing::TestWithParam<Device> {};

TEST_P(SongControl, ASongStartsGivesWayAndEndsAndAResetPlayerPlaysItAgainExactly) {
  const std::vector<std::string> songs = {"Datamod.QBX", "MUSIC\\PIXELS.MOD"};
  const std::vector<int16_t> first = Play(GetParam(), songs, 2);
  const size_t perSecond = 2 * 44100;
  ASSERT_GT(first.size(), 4 * perSecond);
  EXPECT_TRUE(Audible(first, perSecond / 2, 2 * perSecond)) << "the first song";
  EXPECT_TRUE(Audible(first, 5 * perSecond / 2, 4 * perSecond)) << "the second song";

  sbplayer::ResetSbPlayer();
  gusplayer::ResetGusPlayer();
  EXPECT_EQ(gusplayer::GusVariable<gusplayer::kGusVarDramBase>(), nullptr);
  EXPECT_FALSE(sbplayer::Sb.ModuleHeld);
  EXPECT_EQ(sbplayer::Sb.MasterVolume.load(), 63);
  EXPECT_EQ(gusplayer::Gus.GusBasePort, 0x220);

  const std::vector<int16_t> second = Play(GetParam(), songs, 2);
  ASSERT_EQ(second.size(), first.size());
  EXPECT_TRUE(second == first) << "the second run differs from the first";
}

TEST_P(SongControl, ASongThatCannotBeOpenedLeavesTheCardSilent) {
  platform::ToolMachine machine(CardMachine(GetParam()));
  SetUpCard(GetParam());
  EXPECT_EQ(music::StartSong(GetParam(), "NOSUCH.MOD"), music::SongLoad::kCannotOpen);
  EXPECT_EQ(music::ReplaceSong(GetParam(), "NOSUCH.MOD"), music::SongLoad::kCannotOpen);
  EXPECT_EQ(music::StartSong(Device::kNone, "NOSUCH.MOD"), music::SongLoad::kLoaded);
  pc::DelayMs(500);
  std::vector<int16_t> frames(2 * 44100);
  const size_t got = machine.PullMix(frames.data(), frames.size() / 2);
  EXPECT_GT(got, 0u);
  EXPECT_FALSE(Audible(frames, 0, 2 * got));
  music::StopSong(GetParam(), music::Ending::kFadeOut);  // ends at once with nothing playing
  music::ReleaseCard(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cards, SongControl,
                         ::testing::Values(Device::kSoundBlaster, Device::kUltraSound),
                         [](const auto& test) {
                           return test.param == Device::kSoundBlaster ? "SoundBlaster"
                                                                      : "UltraSound";
                         });

}  // namespace
