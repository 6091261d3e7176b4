// The picture stream of a film: each replay frame as one frame of the machine's 70.086 Hz clock
// (time base 1000/70086 s, so timestamps keep its timing exactly), its 256 colours turned into
// BT.709 video levels. Chroma is halved only where that loses nothing: at an even scale every
// 2 x 2 block is one pixel of the screen; at an odd one the film keeps full chroma (4:4:4).
#pragma once

#include <cstdint>
#include <string>

#include "host_tools/letter/encoded_stream.h"
#include "host_tools/letter/letter_picture.h"

namespace host_tools {

enum class FilmFormat { kWebm, kMp4 };

// The machine's display frames a second, as a fraction.
inline constexpr AVRational kFilmFrameRate = {70086, 1000};

class FilmPictures {
 public:
  FilmPictures() = default;
  ~FilmPictures();
  FilmPictures(const FilmPictures&) = delete;
  FilmPictures& operator=(const FilmPictures&) = delete;

  // VP9 for WebM, H.264 for MP4, 640 x 400 times scale.
  bool Open(AVFormatContext* file, FilmFormat format, int scale, std::string& why);
  // The picture as the next frame.
  bool Add(const Picture& picture, std::string& why);
  // Encodes what the encoder still holds.
  bool Finish(std::string& why);

 private:
  void Convert(const Picture& picture);
  EncodedStream stream_;
  AVFrame* frame_ = nullptr;
  int scale_ = 1;
  int64_t next_ = 0;  // the next frame's number
};

}  // namespace host_tools
