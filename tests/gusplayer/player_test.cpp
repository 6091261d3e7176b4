// The interface: load, start and stop, the fade and the sound-effect bank.
#include <gtest/gtest.h>

#include <string>

#include "gus_fixture.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_effects.h"
#include "gusplayer/gus_loader.h"
#include "gusplayer/gus_player.h"
#include "gusplayer/gus_state.h"

using namespace gusplayer;

namespace gustest {
namespace {

class PlayerTest : public GusFixture {
 protected:
  void LoadAndStart(const std::string& tag = "M.K.", int channels = 4) {
    ModSong song;
    song.tag = tag;
    song.channels = channels;
    song.Sample(1).lengthWords = 50;
    song.Cell(0, 0, 0, 1, 428);
    Put("SONG.MOD", song.Bytes());
    GusStartUp();
    GusResetCard();
    ASSERT_EQ(GusLoadModule("SONG.MOD"), 0);
    GusStartPlaying();
  }
  double Seconds() const { return platform::SecondsFromTicks(machine_.Now()); }
};

TEST_F(PlayerTest, FadeOutTakesSixtyFourStepsOfTenMilliseconds) {
  LoadAndStart();
  ASSERT_EQ(Gus.MasterVolume.load(), 64);
  const double start = Seconds();
  const uint32_t startCount = Gus.MillisecondCounter.load();
  GusSetVolume(0);
  EXPECT_EQ(Gus.MasterVolume.load(), 0);
  EXPECT_NEAR(Seconds() - start, 0.640, 0.005);
  EXPECT_NEAR(Gus.MillisecondCounter.load() - startCount, 640u, 2u);
}

TEST_F(PlayerTest, FadeInOfAnEightChannelSongFromThirtyTwo) {
  LoadAndStart("8CHN", 8);
  ASSERT_EQ(Gus.MasterVolume.load(), 32);
  const double start = Seconds();
  GusSetVolume(100);  // above 64 counts as 64
  EXPECT_EQ(Gus.MasterVolume.load(), 64);
  EXPECT_NEAR(Seconds() - start, 0.320, 0.005);
}

TEST_F(PlayerTest, FadeStepsOnePerTenMilliseconds) {
  LoadAndStart("6CHN", 6);
  const uint32_t start = Gus.MillisecondCounter.load();
  // Sample the master volume from inside the machine's time: every 10 ms it is one lower.
  GusSetVolume(47);
  EXPECT_EQ(Gus.MasterVolume.load(), 47);
  EXPECT_NEAR(Gus.MillisecondCounter.load() - start, 10u, 1u);
  GusSetVolume(44);
  EXPECT_NEAR(Gus.MillisecondCounter.load() - start, 40u, 2u);
}

TEST_F(PlayerTest, FadeWhileStoppedReturnsAtOnce) {
  GusStartUp();
  Gus.MasterVolume = 48;
  const auto before = machine_.Now();
  GusSetVolume(20);
  EXPECT_EQ(Gus.MasterVolume.load(), 48);
  EXPECT_EQ(machine_.Now(), before);
}

TEST_F(PlayerTest, StartsOnlyALoadedSongAndOnlyOnce) {
  LoadAndStart();
  const auto vector = pc::GetVector(8);
  GusStartPlaying();
  EXPECT_EQ(pc::GetVector(8), vector);
  GusStopPlaying();
  EXPECT_NE(pc::GetVector(8), vector);
  GusStartPlaying();
  EXPECT_FALSE(Gus.GusPlaying);
  EXPECT_EQ(GusLoadModule("NOSUCH.MOD"), 1);
  GusStartPlaying();
  EXPECT_FALSE(Gus.GusPlaying);
}

TEST_F(PlayerTest, OverlongNameStopsTheSongAndLoadsNothing) {
  LoadAndStart();
  GusLoadModule(std::string(255, 'A'));
  EXPECT_FALSE(Gus.GusPlaying);
  EXPECT_FALSE(Gus.GusModuleLoaded);
  EXPECT_EQ(Gus.PatternMemory, nullptr);
  EXPECT_EQ(Gus.GusLoadError, 0);
}

TEST_F(PlayerTest, VariableTableReachesTheShellsAddresses) {
  EXPECT_EQ(GusVariable<kGusVarDramBase>(), nullptr);  // until the module initialisation
  EXPECT_EQ(GusVariableOr<kGusVarDramNextFree>(7), 7u);
  SetGusVariable<kGusVarDramBase>(5);  // goes nowhere, and does no harm
  GusStartUp();
  SetGusVariable<kGusVarDramBase>(777);
  EXPECT_EQ(Gus.DramBase, 777u);
  Gus.DramNextFree = 4242;
  EXPECT_EQ(GusVariableOr<kGusVarDramNextFree>(0), 4242u);
  EXPECT_EQ(GusVariable<kGusVarBasePort>(), &Gus.GusBasePort);
  EXPECT_EQ(GusVariable<kGusVarLoadError>(), &Gus.GusLoadError);
  EXPECT_EQ(GusVariable<kGusVarMasterVolume>(), &Gus.MasterVolume);
  EXPECT_EQ(GusVariable<kGusVarMilliseconds>(), &Gus.MillisecondCounter);
  EXPECT_EQ(GusVariableTable[7], Gus.Channels);
  EXPECT_EQ(GusVariableTable[18], Gus.EffectLoopLength);
}

TEST_F(PlayerTest, EffectSamplesAreStoredOnFourByteSteps) {
  const uint8_t bytes[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  Gus.DramBase = 5000;
  EXPECT_EQ(GusAddEffectSample(bytes, 10, 80, 20, 0, 0x80), 0);
  EXPECT_EQ(Gus.DramBase, 5012u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(gf1_.dram[5000 + i], bytes[i] ^ 0x80);
  EXPECT_EQ(gf1_.dram[5010], 0xEE);  // untouched
  EXPECT_EQ(Gus.EffectVolume[0], 63);
  EXPECT_EQ(Gus.EffectLoopStart[0], 10);
  EXPECT_EQ(Gus.EffectLoopLength[0], 10);
  EXPECT_EQ(GusAddEffectSample(bytes, 12, 30, 0, 4, 0), 1);
  EXPECT_EQ(Gus.DramBase, 5028u);
  GusDropEffectSample();
  EXPECT_EQ(Gus.DramBase, 5012u);
  GusDropEffectSample();
  GusDropEffectSample();  // an empty bank stays empty
  EXPECT_EQ(Gus.DramBase, 5000u);
  EXPECT_EQ(Gus.EffectCount, 0);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(GusAddEffectSample(bytes, 4, 10, 0, 0, 0), i);
  EXPECT_EQ(GusAddEffectSample(bytes, 4, 10, 0, 0, 0), kGusBankFull);
  EXPECT_EQ(Gus.EffectCount, 64);
}

TEST_F(PlayerTest, EffectsCycleVoicesEightToNineteen) {
  const uint8_t bytes[100] = {};
  Gus.DramBase = 1000;
  GusAddEffectSample(bytes, 100, 63, 20, 30, 0);
  std::vector<uint8_t> voices;
  for (int i = 0; i < 20; ++i) {
    gf1_.writes.clear();
    GusPlayEffect(0, 22050, 3, 8);
    voices.push_back(gf1_.writes.at(0).value);
  }
  EXPECT_EQ(voices, (std::vector<uint8_t>{8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                          18, 19, 8,  9,  10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(gf1_.Voice(15, gf1::kFrequency), 735);
  EXPECT_EQ(gf1_.Voice(15, gf1::kPan), 3);
  EXPECT_EQ(gf1_.Voice(15, gf1::kVolume), 0xDF80);
  EXPECT_EQ(gf1_.VoiceAddress(15, gf1::kPositionHigh), 1000u);
  EXPECT_EQ(gf1_.VoiceAddress(15, gf1::kLoopStartHigh), 1020u);
  EXPECT_EQ(gf1_.VoiceAddress(15, gf1::kEndHigh), 1050u);
  EXPECT_EQ(gf1_.Voice(15, gf1::kVoiceControl), 8);
  gf1_.writes.clear();
  GusPlayEffect(1, 22050, 3, 8);  // not in the bank
  EXPECT_TRUE(gf1_.writes.empty());
}

TEST_F(PlayerTest, EffectLoopPastTheSampleEndPlaysToTheEnd) {
  const uint8_t bytes[40] = {};
  GusAddEffectSample(bytes, 40, 63, 30, 0xFFF0, 0);
  GusPlayEffect(0, 8000, 7, 0);
  EXPECT_EQ(gf1_.VoiceAddress(8, gf1::kEndHigh), Gus.EffectDramAddress[0] + 40);
}

}  // namespace
}  // namespace gustest
