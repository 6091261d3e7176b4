// The timer handler and the voice passes, on the machine's real timer interrupt.
#include <gtest/gtest.h>

#include <set>

#include "gus_fixture.h"
#include "gusplayer/gus_clock.h"
#include "gusplayer/gus_loader.h"
#include "gusplayer/gus_player.h"
#include "gusplayer/gus_sequencer.h"
#include "gusplayer/gus_state.h"
#include "platform/pc.h"

using namespace gusplayer;

namespace gustest {
namespace {

int g_previousHandlerCalls = 0;
void CountingHandler() {
  ++g_previousHandlerCalls;
  pc::PortWrite8(0x20, 0x20);
}

class ClockTest : public GusFixture {
 protected:
  ClockTest() {
    song_.Sample(1) = {100, 0, 40, 0, 0, {}};
    song_.Sample(2) = {200, 0, 20, 50, 100, {}};
  }
  void Start() {
    Put("SONG.MOD", song_.Bytes());
    GusResetCard();
    ASSERT_EQ(GusLoadModule("SONG.MOD"), 0);
    g_previousHandlerCalls = 0;
    pc::SetVector(8, CountingHandler);
    GusStartPlaying();
    gf1_.writes.clear();
  }
  // Runs the machine until the player's handler has run n times in all.
  void RunTo(uint32_t n) {
    for (int guard = 0; Gus.MillisecondCounter.load() < n && guard < 1000000; ++guard)
      machine_.AdvanceBy(50);
  }
  std::vector<RegisterWrite> WritesAt(uint32_t millisecond, uint8_t voice, uint8_t reg) const {
    std::vector<RegisterWrite> out;
    for (const auto& w : gf1_.WritesOf(voice, reg))
      if (w.millisecond == millisecond) out.push_back(w);
    return out;
  }

  ModSong song_;
};

TEST_F(ClockTest, TicksEveryTwentiethInterruptWithPassesFourAndFiveLater) {
  song_.Cell(0, 0, 0, 1, 428);
  Start();
  std::vector<uint32_t> ticks;
  uint16_t countdown = Gus.TickCountdown;
  for (uint32_t n = 1; n <= 70; ++n) {
    RunTo(n);
    if (Gus.TickCountdown != countdown) ticks.push_back(n);
    countdown = Gus.TickCountdown;
  }
  EXPECT_EQ(ticks, (std::vector<uint32_t>{21, 41, 61}));
  std::set<uint32_t> selects, frequencies;
  for (const auto& w : gf1_.writes) {
    if (w.reg == kSelect) selects.insert(w.millisecond);
    if (w.reg == gf1::kFrequency) frequencies.insert(w.millisecond);
  }
  EXPECT_EQ(selects, (std::set<uint32_t>{25, 26, 45, 46, 65, 66}));
  EXPECT_EQ(frequencies, (std::set<uint32_t>{26, 46, 66}));
  EXPECT_EQ(WritesAt(26, 0, gf1::kFrequency).at(0).value, 276);
}

TEST_F(ClockTest, PreviousHandlerRunsEveryFiftyFifthInterrupt) {
  Start();
  RunTo(54);
  EXPECT_EQ(g_previousHandlerCalls, 0);
  RunTo(55);
  EXPECT_EQ(g_previousHandlerCalls, 1);
  RunTo(165);
  EXPECT_EQ(g_previousHandlerCalls, 3);
  GusStopPlaying();
  EXPECT_EQ(pc::GetVector(8), &CountingHandler);
}

TEST_F(ClockTest, ANoteStartsFromSilenceAndRampsUp) {
  song_.Cell(0, 0, 0, 1, 428);
  song_.Cell(0, 1, 0, 1, 214);  // the same sample again: its addresses stay
  Start();
  RunTo(26);
  EXPECT_EQ(gf1_.Voice(0, gf1::kVoiceControl), gf1::kVoiceOnce);
  EXPECT_EQ(gf1_.VoiceAddress(0, gf1::kPositionHigh), Gus.SampleDramStart[1]);
  EXPECT_EQ(gf1_.VoiceAddress(0, gf1::kEndHigh), Gus.SampleDramStart[1] + 200);
  // From the silent level up to volume 40 under master 64.
  EXPECT_EQ(gf1_.Voice(0, gf1::kRampStart), kGusSilentVolume >> 8);
  EXPECT_EQ(gf1_.Voice(0, gf1::kRampEnd), GusVolumeValue(40, 64) >> 8);
  EXPECT_EQ(gf1_.Voice(0, gf1::kRampControl), gf1::kRampUp);

  gf1_.writes.clear();
  RunTo(146);  // the second row: tick 141, fade at 145, restart at 146
  const auto fade = WritesAt(145, 0, gf1::kRampControl);
  ASSERT_EQ(fade.size(), 2u);
  EXPECT_EQ(fade[1].value, gf1::kRampDown);
  EXPECT_EQ(WritesAt(145, 0, gf1::kRampStart).at(0).value, kGusSilentVolume >> 8);
  EXPECT_TRUE(WritesAt(146, 0, gf1::kEndHigh).empty());
  EXPECT_TRUE(WritesAt(146, 0, gf1::kLoopStartHigh).empty());
  EXPECT_EQ(WritesAt(146, 0, gf1::kPositionHigh).size(), 1u);
  EXPECT_EQ(WritesAt(146, 0, gf1::kFrequency).at(0).value, 552);
  const auto controls = WritesAt(146, 0, gf1::kVoiceControl);
  ASSERT_EQ(controls.size(), 2u);  // stopped, then started at the end of the pass
  EXPECT_EQ(controls[0].value, gf1::kVoiceStop);
  EXPECT_EQ(controls[1].value, gf1::kVoiceOnce);
}

TEST_F(ClockTest, ASampleWithoutANoteContinuesWhereTheOldOneWas) {
  song_.Cell(0, 0, 0, 1, 428);
  song_.Cell(0, 1, 0, 2, 0);  // sample 2, looping, at the distance played into sample 1
  song_.Cell(0, 2, 0, 2, 0);  // sample 2 again: only the volume moves
  song_.Cell(0, 1, 1, 1, 0);  // a sample on a channel that had none: from its start
  Start();
  RunTo(140);
  gf1_.reportPlayedTo = true;
  gf1_.playedTo[0] = Gus.SampleDramStart[1] + 150;
  gf1_.playedTo[1] = 12345;
  gf1_.writes.clear();
  RunTo(146);
  EXPECT_EQ(gf1_.VoiceAddress(0, gf1::kPositionHigh), Gus.SampleDramStart[2] + 150);
  EXPECT_EQ(gf1_.VoiceAddress(0, gf1::kEndHigh), Gus.SampleDramStart[2] + 300);
  EXPECT_EQ(gf1_.VoiceAddress(0, gf1::kLoopStartHigh), Gus.SampleDramStart[2] + 100);
  EXPECT_EQ(gf1_.Voice(0, gf1::kVoiceControl), gf1::kVoiceLoop);
  EXPECT_EQ(WritesAt(145, 0, gf1::kRampControl).back().value, gf1::kRampDown);
  EXPECT_EQ(gf1_.VoiceAddress(1, gf1::kPositionHigh), Gus.SampleDramStart[1]);

  gf1_.writes.clear();
  RunTo(266);
  EXPECT_TRUE(WritesAt(265, 0, gf1::kRampControl).empty());  // no fade
  EXPECT_TRUE(WritesAt(266, 0, gf1::kPositionHigh).empty());
  EXPECT_TRUE(WritesAt(266, 0, gf1::kVoiceControl).empty());
}

TEST_F(ClockTest, SmallVolumeStepsAreWrittenWithoutARamp) {
  song_.Sample(1).volume = 30;
  song_.Cell(0, 0, 0, 1, 428, 0xA, 0x01);  // 30 to 29: D0C0h to D040h, the same high byte
  song_.Cell(0, 0, 1, 1, 428, 0xA, 0x0F);  // down by 15 a tick: a ramp
  Start();
  gf1_.writes.clear();
  RunTo(46);
  const auto direct = WritesAt(46, 0, gf1::kVolume);
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_EQ(direct[0].value, GusVolumeValue(29, 64));
  EXPECT_TRUE(WritesAt(46, 0, gf1::kRampStart).empty());
  EXPECT_TRUE(WritesAt(46, 1, gf1::kVolume).empty());
  EXPECT_EQ(WritesAt(46, 1, gf1::kRampControl).back().value, gf1::kRampDown);
}

TEST_F(ClockTest, StopPutsTheTimerBackAndStopsTheSongVoices) {
  song_.Cell(0, 0, 0, 1, 428);
  Start();
  RunTo(30);
  GusStopPlaying();
  for (uint8_t v = 0; v < 4; ++v) {
    EXPECT_EQ(gf1_.Voice(v, gf1::kVoiceControl), gf1::kVoiceStop);
    EXPECT_EQ(gf1_.Voice(v, gf1::kRampControl), gf1::kRampStop);
  }
  const uint32_t counted = Gus.MillisecondCounter.load();
  Interrupts(100);
  EXPECT_EQ(Gus.MillisecondCounter.load(), counted);
  EXPECT_FALSE(Gus.GusPlaying);
  EXPECT_FALSE(Gus.GusModuleLoaded);
}

}  // namespace
}  // namespace gustest
