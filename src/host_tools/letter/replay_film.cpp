// Choosing each film frame's picture, and the music's fade over the hold.
#include "host_tools/letter/replay_film.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host_tools/letter/letter_info.h"

namespace host_tools {

namespace {

// Converts a whole count from the film's start, rounding once, so rounding errors do not add up
// along the film.
uint64_t SoundFrames(uint64_t filmFrames) {
  return static_cast<uint64_t>(
      std::llround(static_cast<double>(filmFrames) * kFilmSoundHz / av_q2d(kFilmFrameRate)));
}

}  // namespace

ReplayFilm::ReplayFilm(FilmFile& film, uint64_t replayFrames, double speed, double hold,
                       bool noStars)
    : film_(film), replayFrames_(replayFrames), speed_(speed), noStars_(noStars) {
  // Rounds up, so a part frame at the end still gets a picture: 701 replay frames at speed 2 make
  // 351. The 1e-9 keeps a quotient that is a hair above a whole number from adding a frame, and
  // the minimum of 1 leaves room for the last picture.
  filmReplayFrames_ = std::max<uint64_t>(
      1, static_cast<uint64_t>(std::ceil(static_cast<double>(replayFrames) / speed - 1e-9)));
  filmFrames_ = filmReplayFrames_ + static_cast<uint64_t>(std::llround(hold * kDisplayHz));
  fadeStart_ = SoundFrames(filmReplayFrames_);
  soundEnd_ = SoundFrames(filmFrames_);
}

// Compared before subtracting because the counts are unsigned. With 700 replay frames and a hold
// of 140, speed 1 gives 141 more; at speed 2 the film has 490 frames and the answer is 0.
uint64_t ReplayFilm::FramesAfterReplay() const {
  // A frame more than the film, so that the run's sound is sure to reach its end.
  return filmFrames_ + 1 > replayFrames_ ? filmFrames_ + 1 - replayFrames_ : 0;
}

// Film frames count from 0, replay frames from 1. For 700 frames at speed 2, film frames 0, 1 and
// 348 show 1, 3 and 697, and the last, 349, is set to 700. The result never falls as filmFrame
// grows, which OnReplayFrame relies on.
uint64_t ReplayFilm::ShownReplayFrame(uint64_t filmFrame) const {
  if (filmFrame + 1 >= filmReplayFrames_) return replayFrames_;
  const auto frame =
      static_cast<uint64_t>(std::floor(static_cast<double>(filmFrame) * speed_ + 1e-9));
  return std::min(frame + 1, replayFrames_);
}

bool ReplayFilm::AddPicture() {
  if (!failure_.empty()) return false;
  std::string why;
  if (!film_.AddPicture(picture_, why)) failure_ = why;
  ++nextFilmFrame_;
  return failure_.empty();
}

// Expects the indices in rising order without gaps: the next film frame waits for an exact match,
// so a missed index would hold up the rest.
void ReplayFilm::OnReplayFrame(const platform::FrameView& view, uint64_t index, uint64_t) {
  const bool last = index == replayFrames_;
  const bool shown =
      nextFilmFrame_ < filmReplayFrames_ && ShownReplayFrame(nextFilmFrame_) == index;
  if (!shown && !last) return;
  TakePicture(view, noStars_, picture_);
  // Below speed 1 one picture fills several film frames: at 0.5, replay frame 2 goes into film
  // frames 2 and 3.
  while (nextFilmFrame_ < filmReplayFrames_ && ShownReplayFrame(nextFilmFrame_) == index)
    if (!AddPicture()) return;
  if (!last) return;
  // The hold: the last picture again, frame by frame, so the film keeps one frame rate.
  while (nextFilmFrame_ < filmFrames_)
    if (!AddPicture()) return;
}

// count is in stereo frames, so frames holds 2 * count samples. What goes past soundEnd_ is cut
// off.
void ReplayFilm::OnSound(const int16_t* frames, size_t count) {
  if (!failure_.empty() || soundTaken_ >= soundEnd_) return;
  count = static_cast<size_t>(std::min<uint64_t>(count, soundEnd_ - soundTaken_));
  std::vector<int16_t> faded;
  if (soundTaken_ + count > fadeStart_) {
    // Over the hold the music falls linearly to silence at the film's end.
    faded.assign(frames, frames + 2 * count);
    // Not zero here: the block reaches past fadeStart_ and was cut at soundEnd_, so soundEnd_ is
    // the greater.
    const double length = static_cast<double>(soundEnd_ - fadeStart_);
    for (size_t i = 0; i < count; ++i) {
      const uint64_t at = soundTaken_ + i;
      if (at < fadeStart_) continue;
      // Runs from 1 at fadeStart_ through 0.5 halfway to 1 / length on the last frame, so the
      // scaled sample always fits in 16 bits.
      const double gain = 1 - static_cast<double>(at - fadeStart_) / length;
      for (int c = 0; c < 2; ++c)
        faded[2 * i + c] = static_cast<int16_t>(std::lround(faded[2 * i + c] * gain));
    }
    frames = faded.data();
  }
  soundTaken_ += count;
  std::string why;
  if (!film_.AddSound(frames, count, why)) failure_ = why;
}

bool ReplayFilm::Finish() {
  if (failure_.empty() && nextFilmFrame_ < filmFrames_)
    failure_ = "the replay ended before the film's last frame";
  // The silence goes through OnSound, so soundTaken_ and failure_ stay right; after a failure
  // OnSound returns at once and nothing is added.
  if (soundTaken_ < soundEnd_) {
    const std::vector<int16_t> silence(static_cast<size_t>(soundEnd_ - soundTaken_) * 2, 0);
    OnSound(silence.data(), silence.size() / 2);
  }
  return failure_.empty();
}

}  // namespace host_tools
