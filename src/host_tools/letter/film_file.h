// A film of the replay with its music, with Debian's ffmpeg libraries: WebM (VP9 and Opus) or
// MP4 (H.264 and AAC, its index at the front so that it plays while it downloads). Pictures and
// sound come in as the replay makes them and are interleaved by their times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host_tools/letter/film_pictures.h"
#include "host_tools/letter/film_sound.h"

namespace host_tools {

// The format a film's name asks for: .webm or .mp4, case aside.
FilmFormat FilmFormatOf(const std::string& path);

class FilmFile {
 public:
  FilmFile() = default;
  ~FilmFile();  // an unfinished file is left incomplete (Close finishes it)
  FilmFile(const FilmFile&) = delete;
  FilmFile& operator=(const FilmFile&) = delete;

  bool Open(const std::string& path, FilmFormat format, int scale, std::string& why);
  // The next picture, one frame of the machine's display clock.
  bool AddPicture(const Picture& picture, std::string& why);
  // The next stereo frames of kFilmSoundHz.
  bool AddSound(const int16_t* frames, size_t count, std::string& why) {
    return sound_.Add(frames, count, why);
  }
  // Ends both streams and writes the file's end (for MP4 the index, moved to the front).
  bool Close(std::string& why);

 private:
  AVFormatContext* file_ = nullptr;
  bool headWritten_ = false;
  FilmPictures pictures_;
  FilmSound sound_;
};

}  // namespace host_tools
