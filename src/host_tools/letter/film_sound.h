// The sound stream of a film: the machine's 44,100 Hz stereo output, as Opus (WebM, which takes
// 48,000 Hz: resampled) or AAC (MP4, at 44,100 Hz). Sample 0 stands at the film's time 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host_tools/letter/encoded_stream.h"
#include "host_tools/letter/film_pictures.h"

struct AVAudioFifo;
struct SwrContext;

namespace host_tools {

inline constexpr int kFilmSoundHz = 44100;

class FilmSound {
 public:
  FilmSound() = default;
  ~FilmSound();
  FilmSound(const FilmSound&) = delete;
  FilmSound& operator=(const FilmSound&) = delete;

  bool Open(AVFormatContext* file, FilmFormat format, std::string& why);
  // The next count stereo frames, left and right interleaved.
  bool Add(const int16_t* frames, size_t count, std::string& why);
  // Encodes the rest (the last frame padded where the encoder wants whole frames).
  bool Finish(std::string& why);

 private:
  bool Resample(const int16_t* frames, size_t count, std::string& why);
  bool EncodeWhole(bool last, std::string& why);
  EncodedStream stream_;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* waiting_ = nullptr;  // resampled, not yet a whole encoder frame
  AVFrame* frame_ = nullptr;
  int64_t next_ = 0;  // the next frame's first sample, at the encoder's rate
};

}  // namespace host_tools
