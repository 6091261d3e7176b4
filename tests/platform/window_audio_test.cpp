// The window's audio path without a device: the bounded queue between the machine thread and the
// callback, the drift resampler and its control, and what the program's retrace reads see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/hosts/sdl/audio_queue.h"
#include "platform/hosts/sdl/drift_resampler.h"
#include "platform/hosts/sdl/retrace_pacer.h"

namespace {

std::vector<int16_t> Ramp(size_t frames, int16_t from) {
  std::vector<int16_t> v;
  for (size_t i = 0; i < frames; ++i) {
    v.push_back(static_cast<int16_t>(from + i));
    v.push_back(static_cast<int16_t>(-from - static_cast<int16_t>(i)));
  }
  return v;
}

TEST(AudioQueue, SilentUntilStartedThenInOrderAcrossTheWrapAndUnderrunsCounted) {
  platform::AudioQueue q(8, 4, 4);
  std::vector<int16_t> out(6 * 2, 7);
  // Before the start depth: silence, and no underrun (the machine has not begun).
  const auto three = Ramp(3, 100);
  EXPECT_EQ(q.Push(three.data(), 3), 3u);
  q.Pop(out.data(), 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(q.underruns(), 0u);
  EXPECT_EQ(q.depth(), 3u);
  // Bounded: of 7 more only 5 fit.
  const auto seven = Ramp(7, 103);
  EXPECT_EQ(q.Push(seven.data(), 7), 5u);
  EXPECT_EQ(q.depth(), 8u);
  // Out in order, over the ring's end.
  for (int round = 0; round < 3; ++round) {
    q.Pop(out.data(), 2);
    EXPECT_EQ(out[0], 100 + 2 * round);
    EXPECT_EQ(out[1], -100 - 2 * round);
    EXPECT_EQ(out[2], 101 + 2 * round);
    const auto more = Ramp(2, static_cast<int16_t>(108 + 2 * round));
    EXPECT_EQ(q.Push(more.data(), 2), 2u);
  }
  EXPECT_EQ(q.maxDepth(), 8u);
  // Asked for more than it holds: what there is, then silence, and one underrun.
  out.assign(12 * 2, 7);
  std::vector<int16_t> big(12 * 2, 7);
  q.Pop(big.data(), 12);
  EXPECT_EQ(big[0], 106);
  EXPECT_EQ(big[7 * 2], 113);
  EXPECT_EQ(big[8 * 2], 0);
  EXPECT_EQ(big[11 * 2 + 1], 0);
  EXPECT_EQ(q.underruns(), 1u);
  EXPECT_EQ(q.framesPlayed(), 2u * 3 + 8);
  EXPECT_EQ(q.framesRequested(), 2u * 3 + 12);
}

TEST(AudioQueue, MutedPlaysSilenceUncountedDropsWhatWasQueuedAndStartsAgainFromTheStartDepth) {
  platform::AudioQueue q(8, 4, 4);
  std::vector<int16_t> out(4 * 2, 7);
  const auto six = Ramp(6, 100);
  q.Push(six.data(), 6);
  q.Pop(out.data(), 2);
  EXPECT_EQ(out[0], 100);
  q.SetMuted(true);
  for (int callback = 0; callback < 3; ++callback) {
    out.assign(4 * 2, 7);
    q.Pop(out.data(), 4);
    EXPECT_EQ(out, std::vector<int16_t>(4 * 2, 0));
  }
  EXPECT_EQ(q.underruns(), 0u);
  EXPECT_EQ(q.depth(), 0u);
  EXPECT_EQ(q.framesRequested(), 2u + 3 * 4);  // the device's pace goes on
  // Unmuted: silence, uncounted, until the start depth is there again; then the new frames.
  q.SetMuted(false);
  const auto two = Ramp(2, 200);
  q.Push(two.data(), 2);
  q.Pop(out.data(), 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(q.underruns(), 0u);
  const auto more = Ramp(2, 202);
  q.Push(more.data(), 2);
  q.Pop(out.data(), 4);
  EXPECT_EQ(out[0], 200);
  EXPECT_EQ(out[6], 203);
  EXPECT_EQ(q.underruns(), 0u);
}

// A 1 kHz tone at 48 kHz, stereo.
std::vector<int16_t> Tone(size_t frames) {
  std::vector<int16_t> v;
  for (size_t i = 0; i < frames; ++i) {
    const auto s = static_cast<int16_t>(
        std::lround(10000.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 48000.0)));
    v.push_back(s);
    v.push_back(s);
  }
  return v;
}

TEST(DriftResampler, RatioOnePassesTheFramesThroughUnchanged) {
  platform::DriftResampler r;
  const auto in = Tone(1000);
  std::vector<int16_t> out;
  r.Process(in.data(), 400, out);
  r.Process(in.data() + 800, 600, out);
  // Two frames late, otherwise the same samples.
  ASSERT_EQ(out.size(), 1000u * 2);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i < 4 ? 0 : in[i - 4]) << i;
}

TEST(DriftResampler, AStretchedToneKeepsItsShapeAndGivesTheFramesAsked) {
  platform::DriftResampler r;
  r.SetRatio(1.02);
  const auto in = Tone(48000);
  std::vector<int16_t> out;
  for (size_t done = 0; done < 48000; done += 480) r.Process(in.data() + done * 2, 480, out);
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 48000 * 1.02, 4);
  // Still a clean sine: each sample close to one of a 1000/1.02 Hz tone fitted by its phase.
  const double f = 1000.0 / 1.02 / 48000.0;
  double worst = 0;
  for (size_t i = 2000; i + 1 < out.size() / 2; ++i) {
    const double t = static_cast<double>(i) - 2.0 * 1.02;  // the two frames of delay
    const double want = 10000.0 * std::sin(2.0 * std::numbers::pi * f * t);
    worst = std::max(worst, std::abs(out[i * 2] - want));
  }
  EXPECT_LT(worst, 60.0);  // under -45 dB of the tone
  // Never farther than 5 % from 1.
  r.SetRatio(2.0);
  EXPECT_DOUBLE_EQ(r.ratio(), 1.0 + platform::DriftResampler::kMaxDeviation);
}

// The device's side of a run: a callback of 1024 frames whenever its pace says, the frames it
// has asked for and the time of its latest callback.
struct Device {
  double pace;
  double period() const { return 1024 / (48000 * pace); }
  uint64_t asked = 0;
  double askedAt = 0;
  double next = 0;
};

TEST(DriftControl, LearnsTheDevicesPaceAndFillsAnEmptyQueue) {
  // A device that plays 3 % fast: after a few seconds the ratio follows it.
  platform::DriftControl c(48000, 1000);
  Device device{1.03};
  double ratio = 1.0;
  for (int step = 1; step <= 1000; ++step) {
    const double seconds = step * 0.01;
    while (device.next <= seconds) {
      device.asked += 1024;
      device.askedAt = device.next;
      device.next += device.period();
    }
    ratio = c.Update(1000, device.asked, device.askedAt, seconds);
  }
  EXPECT_NEAR(ratio, 1.03, 0.002);
  // A queue 10 ms short asks for more frames, a full one for fewer.
  platform::DriftControl d(48000, 1000);
  for (int step = 1; step <= 100; ++step)
    ratio = d.Update(520, 480 * step, step * 0.01, step * 0.01);
  EXPECT_GT(ratio, 1.005);
  platform::DriftControl e(48000, 1000);
  for (int step = 1; step <= 100; ++step)
    ratio = e.Update(1480, 480 * step, step * 0.01, step * 0.01);
  EXPECT_LT(ratio, 0.995);
}

TEST(DriftControl, TheQueueNeverRunsDryWhileThePaceIsLearnt) {
  // The window's queue (48 kHz, 1024-frame device buffers) from its start: the machine hands
  // over 4 ms of sound at a time, stretched by the ratio; devices up to 1.6 % slow or fast, as
  // SDL's disk driver (which sleeps whole milliseconds per buffer) and real ones are.
  for (const double pace : {0.985, 0.995, 1.0, 1.008, 1.016}) {
    const size_t target = 512 + 480, start = 1024 + 480;
    platform::DriftControl control(48000, target);
    Device device{pace};
    double depth = 0, ratio = 1.0, owed = 0;
    bool started = false;
    int underruns = 0;
    for (int ms = 1; ms <= 8000; ++ms) {
      const double seconds = ms / 1000.0;
      while (started && device.next <= seconds) {
        if (depth < 1024) ++underruns;
        depth = std::max(0.0, depth - 1024);
        device.asked += 1024;
        device.askedAt = device.next;
        device.next += device.period();
      }
      if (ms % 4 != 0) continue;
      owed += 192 * ratio;
      depth += std::floor(owed);
      owed -= std::floor(owed);
      if (!started && depth >= start) {
        started = true;
        device.next = seconds;
      }
      ratio = control.Update(depth, device.asked, device.askedAt, seconds);
    }
    EXPECT_EQ(underruns, 0) << "a device at " << pace << " of its rate";
  }
}

TEST(RetracePacer, EachFrameIsReportedOnceAndMissedOnesAreCaughtUpToALimit) {
  platform::RetracePacer p;
  // Frame 0 counts as seen: the first wait ends at frame 1.
  EXPECT_FALSE(p.Read(0));
  EXPECT_TRUE(p.MustWait(0));
  EXPECT_TRUE(p.Read(1));
  EXPECT_FALSE(p.Read(1));  // the retrace's end
  EXPECT_FALSE(p.Read(1));
  EXPECT_TRUE(p.MustWait(1));
  // Two frames went by during a slow present: both retraces come, each with its end.
  EXPECT_FALSE(p.MustWait(3));
  EXPECT_TRUE(p.Read(3));
  EXPECT_FALSE(p.Read(3));
  EXPECT_TRUE(p.Read(3));
  EXPECT_EQ(p.seen(), 3u);
  EXPECT_FALSE(p.Read(3));
  EXPECT_TRUE(p.MustWait(3));
  // Far behind (a long load): no burst of frames, straight to the current one.
  EXPECT_TRUE(p.Read(3 + platform::RetracePacer::kMaxCatchUp + 1));
  EXPECT_EQ(p.seen(), 3 + platform::RetracePacer::kMaxCatchUp + 1);
}

}  // namespace
