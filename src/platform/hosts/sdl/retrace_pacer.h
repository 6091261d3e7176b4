// What the program's reads of the retrace bit (port 3DAh bit 3) see in the window.
//
// Every retrace the machine passes is reported by exactly one read, the next read reports its
// end, and a read with no new retrace to report lets the caller wait for the machine's next one.
// So a retrace wait returns at the machine's retrace whatever showing the picture costs: a wait
// that starts late (a slow present) finds the retrace it missed at once, up to kMaxCatchUp
// frames behind; further back the pacer skips ahead rather than run a burst of frames.
#pragma once

#include <cstdint>

namespace platform {

class RetracePacer {
 public:
  static constexpr uint64_t kMaxCatchUp = 4;

  // One read of the bit while the machine is in frame current; true: in retrace.
  bool Read(uint64_t current) {
    if (reported_) {
      reported_ = false;
      return false;
    }
    if (current <= seen_) return false;
    seen_ = current - seen_ > kMaxCatchUp ? current : seen_ + 1;
    reported_ = true;
    return true;
  }
  // After a read that saw no retrace: whether the next one can only come with a new frame.
  bool MustWait(uint64_t current) const { return !reported_ && current <= seen_; }
  // The frame whose retrace was reported last.
  uint64_t seen() const { return seen_; }
  bool reported() const { return reported_; }

 private:
  uint64_t seen_ = 0;
  bool reported_ = false;
};

}  // namespace platform
