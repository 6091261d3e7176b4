// The replay as a film: frames at the machine's own 70.086 Hz, each showing the replay frame that
// stands at its time (at --speed X, frame k shows the replay's moment k * X frames in: frames are
// repeated below 1 and left out above, the last one always shown). The last picture is then held
// for the hold, while the music of the same run goes on and fades out to its end.
#pragma once

#include <cstdint>
#include <string>

#include "host_tools/letter/film_file.h"
#include "host_tools/letter/letter_replay.h"

namespace host_tools {

class ReplayFilm : public ReplayWatcher {
 public:
  ReplayFilm(FilmFile& film, uint64_t replayFrames, double speed, double hold, bool noStars);

  // Frames the run must go on after the replay for the music to cover the film.
  uint64_t FramesAfterReplay() const;
  void OnReplayFrame(const platform::FrameView& view, uint64_t index, uint64_t frames) override;
  // The music from the replay's first frame on, as the run makes it.
  void OnSound(const int16_t* frames, size_t count);
  // Pads the music to the film's end (silence, should the run have given less).
  bool Finish();
  // Empty while all is well; the first failure's reason.
  const std::string& failure() const { return failure_; }

 private:
  uint64_t ShownReplayFrame(uint64_t filmFrame) const;
  bool AddPicture();
  FilmFile& film_;
  uint64_t replayFrames_;
  double speed_;
  bool noStars_;
  uint64_t filmReplayFrames_;  // the film's frames that show the replay, before the hold
  uint64_t filmFrames_;        // with the hold
  uint64_t nextFilmFrame_ = 0;
  uint64_t fadeStart_, soundEnd_;  // in sound frames from the start
  uint64_t soundTaken_ = 0;
  Picture picture_;
  std::string failure_;
};

}  // namespace host_tools
