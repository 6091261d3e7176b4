// Choosing the replay's frames for the animation and their times.
#include "host_tools/letter/replay_gif.h"

#include <cmath>

#include "host_tools/letter/letter_info.h"

namespace host_tools {

namespace {
constexpr uint64_t kShortestDelay = 2;  // hundredths
}  // namespace

uint64_t ReplayGif::HundredthsAfter(uint64_t keys) const {
  return static_cast<uint64_t>(
      std::llround(static_cast<double>(keys) * kFramesPerKey * 100 / kDisplayHz / speed_));
}

void ReplayGif::OnReplayFrame(const platform::FrameView& view, uint64_t index, uint64_t frames) {
  const uint64_t keys = frames / kFramesPerKey;
  if (keys == 0) {
    // No keys: the screen the replay ends on, for no time.
    TakePicture(view, noStars_, picture_);
    ok_ = gif_.Add(picture_, holdHundredths_) && ok_;
    return;
  }
  if (index % kFramesPerKey != 0) return;
  const uint64_t key = index / kFramesPerKey;
  const uint64_t until = HundredthsAfter(key);
  const bool tooShort = until - shownUntil_ < kShortestDelay;
  if (tooShort && key != keys) return;
  TakePicture(view, noStars_, picture_);
  const uint64_t delay = until - shownUntil_ + (key == keys ? holdHundredths_ : 0);
  if (tooShort)
    ok_ = gif_.ReplaceLast(picture_, delay) && ok_;
  else
    ok_ = gif_.Add(picture_, delay) && ok_;
  shownUntil_ = until;
}

}  // namespace host_tools
