// The machine's interrupt context in the window: one thread of its own that runs the machine's
// clock after the wall clock. It sleeps until the machine's next event (a timer tick, a retrace,
// a card's interrupt) or until the audio queue needs frames, whichever comes first; there it runs
// the machine (the program's interrupt handlers, the cards' sound) and moves the finished sound
// into the audio queue. The main flow waits on it for retraces and busy-wait passes.
//
// A fault in interrupt context (an exception out of a handler or a device) is reported on stderr
// once, with the interrupt that was running; the clock goes on, so no wait of the program hangs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/hosts/sdl/drift_resampler.h"
#include "platform/machine/device.h"

namespace platform {

class Machine;
class AudioQueue;

using WallClock = std::chrono::steady_clock;

class InterruptThread {
 public:
  // audio may be null (no sound device): the mixed sound is then thrown away as it comes.
  InterruptThread(Machine& machine, AudioQueue* audio, uint32_t audioRateHz);
  ~InterruptThread();
  InterruptThread(const InterruptThread&) = delete;
  InterruptThread& operator=(const InterruptThread&) = delete;

  void Start();
  void Stop();

  // The machine's pace against the wall clock: 0 stands it still (paused), 1 is real time, more
  // runs it that many times faster with its sound muted. Takes effect at the thread's next pass,
  // from the machine's own time there, so it never jumps ahead or runs a burst to catch up.
  static constexpr int kMaxSpeed = 8;
  void SetSpeed(int speed);
  int speed() const { return wantedSpeed_.load(std::memory_order_relaxed); }

  // Retrace starts the machine has passed (frame 0 starts at tick 0, so at least 1).
  uint64_t framesStarted() const { return frames_.load(std::memory_order_acquire); }
  // Waits until more than frames retraces have started, or until deadline.
  void WaitForFrameAfter(uint64_t frames, WallClock::time_point deadline);
  // Waits until the thread has run the machine once more, or until deadline: one step of a
  // busy-wait that waits for something the machine does.
  void WaitForPass(WallClock::time_point deadline);
  // The main flow has written a port: the next event may have moved closer. Wakes the thread
  // only from a long sleep (none is longer than a frame), so a run of port writes (an upload)
  // does not turn into a pass per write.
  void Wake();

  uint64_t faults() const { return faults_.load(); }

 private:
  void Run();
  void Pass();
  void FollowSpeed(WallClock::time_point now);
  // Machine time at a wall time, and the wall time of a machine tick, at the present pace.
  Tick TicksAt(WallClock::time_point now) const;
  WallClock::time_point TimeOfTick(Tick tick, WallClock::time_point now) const;
  void FeedAudio();
  void ReportFault(const std::string& what);

  Machine& machine_;
  AudioQueue* audio_;
  WallClock::time_point start_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable machineWake_;  // the thread's sleep
  std::condition_variable frameSeen_;    // the main flow's waits for a retrace
  std::condition_variable passDone_;     // and for a pass
  int frameWaiters_ = 0;                 // only woken when someone waits
  int passWaiters_ = 0;
  bool stop_ = false;
  bool woken_ = false;
  std::atomic<int64_t> sleepingUntil_{0};  // WallClock ticks; 0 while a pass runs
  std::atomic<uint64_t> frames_{1};
  uint64_t passes_ = 0;
  Tick nextEvent_ = 0;
  std::atomic<uint64_t> faults_{0};
  std::atomic<int> wantedSpeed_{1};
  int speed_ = 1;  // the thread's own: the pace since anchorWall_
  WallClock::time_point anchorWall_;
  Tick anchorTicks_ = 0;
  DriftResampler resampler_;
  DriftControl control_;
  std::vector<int16_t> mixed_;
  std::vector<int16_t> stretched_;
};

}  // namespace platform
