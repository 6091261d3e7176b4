// The interrupt-context thread: the machine after the wall clock, the audio into the queue.
#include "platform/hosts/sdl/interrupt_thread.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/pic.h"
#include "platform/devices/video.h"
#include "platform/hosts/sdl/audio_queue.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {
// The sound is fetched at least this often, so the queue never waits long for the next frames.
constexpr double kAudioStepSeconds = 0.004;
// Passes come at most this often: events closer together (the UltraSound's 1 kHz timer) are run
// two at a time, each at its own machine time, for half the wake-ups. A device announcing an
// event it has already passed never spins the thread either.
constexpr auto kShortestPass = std::chrono::microseconds(2000);
// A sleep this long may be cut short by the main flow's port writes.
constexpr auto kLongSleep = std::chrono::microseconds(4500);
// While paused nothing is due; the thread still looks up now and then.
constexpr auto kPausedSleep = std::chrono::milliseconds(100);
}  // namespace

InterruptThread::InterruptThread(Machine& machine, AudioQueue* audio, uint32_t audioRateHz)
    : machine_(machine),
      audio_(audio),
      start_(WallClock::now()),
      control_(audioRateHz, audio ? static_cast<double>(audio->target()) : 0.0) {}

InterruptThread::~InterruptThread() {
  Stop();
}

void InterruptThread::Start() {
  start_ = WallClock::now();
  anchorWall_ = start_;
  thread_ = std::thread([this] { Run(); });
}

void InterruptThread::Stop() {
  {
    std::lock_guard guard(mutex_);
    stop_ = true;
  }
  machineWake_.notify_all();
  if (thread_.joinable()) thread_.join();
  frameSeen_.notify_all();
  passDone_.notify_all();
}

void InterruptThread::SetSpeed(int speed) {
  speed = std::clamp(speed, 0, kMaxSpeed);
  if (wantedSpeed_.exchange(speed) == speed) return;
  {
    std::lock_guard guard(mutex_);
    woken_ = true;
  }
  machineWake_.notify_one();
}

Tick InterruptThread::TicksAt(WallClock::time_point now) const {
  const double elapsed = std::max(0.0, std::chrono::duration<double>(now - anchorWall_).count());
  return anchorTicks_ + static_cast<Tick>(elapsed * speed_ * kPitHz);
}

WallClock::time_point InterruptThread::TimeOfTick(Tick tick, WallClock::time_point now) const {
  if (speed_ == 0) return now + kPausedSleep;
  if (tick <= anchorTicks_) return anchorWall_;
  return anchorWall_ +
         std::chrono::duration_cast<WallClock::duration>(
             std::chrono::duration<double>(SecondsFromTicks(tick - anchorTicks_) / speed_));
}

// A new pace starts where the machine stands: after a pause it goes on from the paused moment,
// after a fast run from wherever the machine got to.
void InterruptThread::FollowSpeed(WallClock::time_point now) {
  const int wanted = wantedSpeed_.load(std::memory_order_relaxed);
  if (wanted == speed_) return;
  anchorTicks_ = machine_.Now();
  anchorWall_ = now;
  speed_ = wanted;
  if (audio_) audio_->SetMuted(speed_ != 1);
}

void InterruptThread::WaitForFrameAfter(uint64_t frames, WallClock::time_point deadline) {
  std::unique_lock lock(mutex_);
  ++frameWaiters_;
  frameSeen_.wait_until(lock, deadline, [&] { return stop_ || framesStarted() > frames; });
  --frameWaiters_;
}

void InterruptThread::WaitForPass(WallClock::time_point deadline) {
  std::unique_lock lock(mutex_);
  const uint64_t passes = passes_;
  ++passWaiters_;
  passDone_.wait_until(lock, deadline, [&] { return stop_ || passes_ != passes; });
  --passWaiters_;
}

void InterruptThread::Wake() {
  const int64_t until = sleepingUntil_.load(std::memory_order_relaxed);
  if (until == 0) return;
  const auto left = WallClock::duration(until) - WallClock::now().time_since_epoch();
  if (left < kLongSleep) return;
  {
    std::lock_guard guard(mutex_);
    if (woken_) return;
    woken_ = true;
  }
  machineWake_.notify_one();
}

void InterruptThread::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    woken_ = false;
    const uint64_t frames = framesStarted();
    const WallClock::time_point passStart = WallClock::now();
    lock.unlock();
    Pass();
    lock.lock();
    ++passes_;
    if (passWaiters_ > 0) passDone_.notify_all();
    if (frameWaiters_ > 0 && framesStarted() != frames) frameSeen_.notify_all();
    // Sleep until the next event, or until the sound is due again.
    const WallClock::time_point now = WallClock::now();
    WallClock::time_point until = TimeOfTick(nextEvent_, now);
    if (audio_ && speed_ == 1) {
      const auto audioDue = now + std::chrono::duration_cast<WallClock::duration>(
                                      std::chrono::duration<double>(kAudioStepSeconds));
      until = std::min(until, audioDue);
    }
    until = std::max(until, passStart + kShortestPass);
    sleepingUntil_.store(until.time_since_epoch().count(), std::memory_order_relaxed);
    machineWake_.wait_until(lock, until, [&] { return stop_ || woken_; });
    sleepingUntil_.store(0, std::memory_order_relaxed);
  }
}

void InterruptThread::Pass() {
  std::lock_guard guard(machine_.lock());
  try {
    const WallClock::time_point now = WallClock::now();
    FollowSpeed(now);
    const Tick target = TicksAt(now);
    if (target > machine_.Now()) machine_.AdvanceTo(target);
    if (audio_) machine_.SynchronizeDevices();
  } catch (const std::exception& e) {
    ReportFault(e.what());
  } catch (...) {
    ReportFault("an exception of no standard type");
  }
  frames_.store(machine_.video().framesStarted(), std::memory_order_release);
  FeedAudio();
  nextEvent_ = machine_.NextEvent();
}

void InterruptThread::FeedAudio() {
  AudioMixer& mixer = machine_.audio();
  const size_t available = mixer.Available();
  if (available == 0) return;
  mixed_.resize(available * 2);
  const size_t got = mixer.Pull(mixed_.data(), available);
  // Nobody listens, or the machine runs faster than its music can be heard: the mixer must not
  // hoard the sound.
  if (!audio_ || speed_ != 1) return;
  const WallClock::time_point now = WallClock::now();
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const AudioQueue::Ask ask = audio_->lastAsk();
  const double askSeconds = std::chrono::duration<double>(ask.at - start_).count();
  resampler_.SetRatio(
      control_.Update(static_cast<double>(audio_->depth()), ask.frames, askSeconds, seconds));
  stretched_.clear();
  resampler_.Process(mixed_.data(), got, stretched_);
  audio_->Push(stretched_.data(), stretched_.size() / 2);
}

void InterruptThread::ReportFault(const std::string& what) {
  if (faults_.fetch_add(1) > 0) return;
  const int line = machine_.interruptLineRunning();
  if (line >= 0) {
    std::fprintf(stderr,
                 "quillbox: fault in interrupt context, in the handler of IRQ %d (vector %02Xh): "
                 "%s\n",
                 line, Pic::VectorOf(static_cast<uint8_t>(line)), what.c_str());
  } else {
    std::fprintf(stderr, "quillbox: fault in interrupt context, in the devices' clock: %s\n",
                 what.c_str());
  }
  std::fflush(stderr);
}

}  // namespace platform
