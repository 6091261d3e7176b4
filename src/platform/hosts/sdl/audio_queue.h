// The bounded queue between the machine's interrupt context and the audio device: the machine
// thread pushes finished stereo frames, the device's callback only copies them out. One writer,
// one reader, no lock: a callback never waits for the machine.
//
// When the queue runs dry the callback plays silence and counts an underrun; until the queue has
// filled to its start depth it plays silence without counting (the device starts before the
// machine has produced anything). Muted (the machine paused or running fast), the callback drops
// what is queued and plays silence, uncounted, and starts again from the start depth after.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class AudioQueue {
 public:
  // capacityFrames: the most it holds; startFrames: the depth it waits for before playing;
  // targetFrames: the mean depth the machine thread keeps it at.
  AudioQueue(size_t capacityFrames, size_t startFrames, size_t targetFrames);

  // ---- The machine thread ----
  // Appends what fits of frames (interleaved stereo); returns the frames taken.
  size_t Push(const int16_t* stereoFrames, size_t frames);
  size_t depth() const;
  void SetMuted(bool muted) { muted_.store(muted, std::memory_order_release); }

  // ---- The device's callback ----
  // Fills out with frames frames: queued ones, silence for the rest.
  void Pop(int16_t* stereoFrames, size_t frames);

  size_t capacity() const { return capacity_; }
  size_t target() const { return target_; }
  // Callbacks that found fewer frames than they needed, after the start.
  uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
  // The deepest the queue has been when a callback came.
  size_t maxDepth() const { return maxDepth_.load(std::memory_order_relaxed); }
  // Frames the callbacks have taken out since the start (silence not counted).
  uint64_t framesPlayed() const { return played_.load(std::memory_order_relaxed); }
  // Frames the callbacks have asked for since the start, silence (and muted time) included: the
  // device's pace.
  uint64_t framesRequested() const { return requested_.load(std::memory_order_relaxed); }
  // framesRequested as it stood right after the latest callback that counted, and the steady
  // clock's time of that callback (frames 0 before the first): the device's pace without the
  // jitter of when the machine thread looks.
  struct Ask {
    uint64_t frames = 0;
    std::chrono::steady_clock::time_point at;
  };
  Ask lastAsk() const;

 private:
  size_t capacity_;
  size_t startFrames_;
  size_t target_;
  std::vector<int16_t> ring_;    // capacity_ + 1 frames: one slot always stays free
  std::atomic<size_t> head_{0};  // next frame to read (the callback's)
  std::atomic<size_t> tail_{0};  // next frame to write (the machine thread's)
  std::atomic<bool> started_{false};
  std::atomic<bool> muted_{false};
  std::atomic<uint64_t> underruns_{0};
  std::atomic<size_t> maxDepth_{0};
  std::atomic<uint64_t> played_{0};
  std::atomic<uint64_t> requested_{0};
  // lastAsk's two halves, written by the callback under an odd sequence number.
  void NoteAsk();
  std::atomic<uint32_t> askSequence_{0};
  std::atomic<uint64_t> askFrames_{0};
  std::atomic<int64_t> askNanos_{0};
};

}  // namespace platform
