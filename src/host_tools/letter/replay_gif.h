// The replay as an animation: one picture for each key as it stands when the key's five frames
// are over, shown for the key's time (five frames of 70.086 Hz, divided by the speed). Times are
// counted in hundredths from the replay's start and rounded there, so the pictures' times add up
// to the replay's length; keys that would stand for less than two hundredths (which browsers
// stretch) share a picture with the keys after them, and the last keys' picture takes the place
// of the one before when it would stand for less. The last picture is held on after the replay.
#pragma once

#include <cstdint>

#include "host_tools/letter/gif_animation.h"
#include "host_tools/letter/letter_replay.h"

namespace host_tools {

class ReplayGif : public ReplayWatcher {
 public:
  // The last picture stands hold seconds longer (at any speed).
  ReplayGif(GifAnimation& gif, double speed, double hold, bool noStars)
      : gif_(gif),
        speed_(speed),
        holdHundredths_(static_cast<uint64_t>(hold * 100 + 0.5)),
        noStars_(noStars) {}

  void OnReplayFrame(const platform::FrameView& view, uint64_t index, uint64_t frames) override;
  bool ok() const { return ok_; }

 private:
  uint64_t HundredthsAfter(uint64_t keys) const;
  GifAnimation& gif_;
  double speed_;
  uint64_t holdHundredths_;
  bool noStars_;
  bool ok_ = true;
  uint64_t shownUntil_ = 0;  // hundredths from the start covered by the pictures so far
  Picture picture_;
};

}  // namespace host_tools
