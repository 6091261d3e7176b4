// The audio queue: a single-producer, single-consumer ring of stereo frames.
#include "platform/hosts/sdl/audio_queue.h"

#include <algorithm>
#include <cstring>

namespace platform {

// The start depth is capped at the capacity, since a deeper one could never be reached and playing
// would never begin. The ring has one slot more than the capacity so that equal indices mean
// empty, never full: capacity 4 gives 5 slots, or 10 samples.
AudioQueue::AudioQueue(size_t capacityFrames, size_t startFrames, size_t targetFrames)
    : capacity_(std::max<size_t>(capacityFrames, 1)),
      startFrames_(std::min(startFrames, capacity_)),
      target_(std::min(targetFrames, capacity_)),
      ring_((capacity_ + 1) * 2, 0) {}

size_t AudioQueue::depth() const {
  const size_t slots = capacity_ + 1;
  const size_t head = head_.load(std::memory_order_acquire);
  const size_t tail = tail_.load(std::memory_order_acquire);
  // Adding slots keeps the unsigned difference from wrapping: with 5 slots, head 3 and tail 1, (1
  // + 5 - 3) % 5 = 3 frames.
  return (tail + slots - head) % slots;
}

size_t AudioQueue::Push(const int16_t* stereoFrames, size_t frames) {
  const size_t slots = capacity_ + 1;
  const size_t head = head_.load(std::memory_order_acquire);
  size_t tail = tail_.load(std::memory_order_relaxed);
  const size_t room = capacity_ - (tail + slots - head) % slots;
  const size_t count = std::min(frames, room);
  // At most two runs, split at the ring's end: with 5 slots, tail 4 and 3 frames to store, one
  // goes into slot 4 and two into slots 0 and 1.
  for (size_t done = 0; done < count;) {
    const size_t run = std::min(count - done, slots - tail);
    std::memcpy(&ring_[tail * 2], stereoFrames + done * 2, run * 2 * sizeof(int16_t));
    done += run;
    tail = (tail + run) % slots;
  }
  // Published only after the samples are copied, so a callback that sees the new tail also sees
  // its frames.
  tail_.store(tail, std::memory_order_release);
  if (!started_.load(std::memory_order_relaxed) && depth() >= startFrames_)
    started_.store(true, std::memory_order_release);
  return count;
}

void AudioQueue::Pop(int16_t* stereoFrames, size_t frames) {
  const size_t slots = capacity_ + 1;
  size_t got = 0;
  if (muted_.load(std::memory_order_acquire)) {
    // Moving head up to tail drops all that is queued; clearing started_ makes playing wait for
    // the start depth again.
    head_.store(tail_.load(std::memory_order_acquire), std::memory_order_release);
    started_.store(false, std::memory_order_release);
    // Time before the first frame was played is left out of the device's pace.
    if (played_.load(std::memory_order_relaxed) > 0) {
      requested_.fetch_add(frames, std::memory_order_relaxed);
      NoteAsk();
    }
  } else if (started_.load(std::memory_order_acquire)) {
    size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    const size_t available = (tail + slots - head) % slots;
    if (available > maxDepth_.load(std::memory_order_relaxed))
      maxDepth_.store(available, std::memory_order_relaxed);
    got = std::min(frames, available);
    for (size_t done = 0; done < got;) {
      const size_t run = std::min(got - done, slots - head);
      std::memcpy(stereoFrames + done * 2, &ring_[head * 2], run * 2 * sizeof(int16_t));
      done += run;
      head = (head + run) % slots;
    }
    // Frees the slots only once they are copied out; earlier, Push could overwrite frames still
    // being read.
    head_.store(head, std::memory_order_release);
    played_.fetch_add(got, std::memory_order_relaxed);
    requested_.fetch_add(frames, std::memory_order_relaxed);
    NoteAsk();
    // Asked for 512 with 300 queued: 300 are played, 212 are silence, 512 count as requested, and
    // this is one underrun.
    if (got < frames) underruns_.fetch_add(1, std::memory_order_relaxed);
  } else if (played_.load(std::memory_order_relaxed) > 0) {
    requested_.fetch_add(frames, std::memory_order_relaxed);  // filling again after a mute
    NoteAsk();
  }
  std::fill(stereoFrames + got * 2, stereoFrames + frames * 2, int16_t{0});
}

void AudioQueue::NoteAsk() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The number is odd from here until the second increment, which tells lastAsk that the halves
  // may not match.
  askSequence_.fetch_add(1, std::memory_order_acq_rel);
  askFrames_.store(requested_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  askNanos_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(),
                  std::memory_order_relaxed);
  askSequence_.fetch_add(1, std::memory_order_release);
}

AudioQueue::Ask AudioQueue::lastAsk() const {
  Ask ask;
  // A callback comes every few milliseconds and writes for a moment: a few tries always find
  // the two halves of one callback.
  for (int attempt = 0; attempt < 64; ++attempt) {
    const uint32_t before = askSequence_.load(std::memory_order_acquire);
    ask.frames = askFrames_.load(std::memory_order_acquire);
    ask.at = std::chrono::steady_clock::time_point(
        std::chrono::nanoseconds(askNanos_.load(std::memory_order_acquire)));
    // Even and unchanged means no callback wrote in between: 6 then 6 is accepted, while 7, or 6
    // then 8, is read again.
    if ((before & 1) == 0 && askSequence_.load(std::memory_order_acquire) == before) break;
  }
  return ask;
}

}  // namespace platform
