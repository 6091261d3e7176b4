// An animated GIF of pictures written as they come (the file's head and end with Debian's
// giflib, the frames with our own LZW encoder, gif_lzw.h). The first picture's
// 256 colours are the global colour table; a later picture is drawn as the rectangle around what
// it changes, unchanged pixels transparent, and its colours are found in the global table (the
// letter screens only rotate colours the table already holds) or else given a table of its own.
// A picture that looks the same as the one before only lengthens that one's time. An animation
// that plays more than once says so in the Netscape application block browsers read.
//
// Each frame is compressed by an encoder of its own on a few threads while the next pictures
// come; the frames go into the file in their order.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <future>
#include <string>
#include <unordered_map>
#include <vector>

#include "host_tools/letter/gif_lzw.h"
#include "host_tools/letter/letter_picture.h"

// giflib's file, declared where giflib declares it.
struct GifFileType;

namespace host_tools {

// The pixels (linear indices, in order) at which `to` looks different from `from`: another colour
// index showing another colour, or the same index recoloured. stopAtFirst: at most one.
std::vector<uint32_t> FindChanges(const Picture& from, const Picture& to, bool stopAtFirst);

class GifAnimation {
 public:
  GifAnimation();
  ~GifAnimation();  // an unfinished file is left incomplete (Close finishes it)
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // loops: times the animation plays in all, 0 for ever.
  bool Open(const std::string& path, int scale, int loops = 1);
  // The picture, shown for delay hundredths of a second. The animation takes the picture's
  // buffers and leaves an older picture in their place (the caller draws over all of it).
  bool Add(Picture& picture, uint64_t delay);
  // The picture in place of the one added last (not yet written), with that one's time and delay
  // more; the first picture when there is none.
  bool ReplaceLast(Picture& picture, uint64_t delay);
  // Writes the last picture and ends the file; false when anything could not be written.
  bool Close();

  // One frame as giflib's encoder is given it.
  struct Frame {
    int left = 0, top = 0, width = 1, height = 1;  // in the picture's pixels
    int scale = 1;
    uint64_t delay = 0;
    int transparent = -1;  // the entry drawn as "unchanged", or -1
    bool localColours = false;
    std::array<uint32_t, 256> colours{};  // the global table, or the frame's own
    std::vector<uint8_t> pixels;          // width x height entries, row by row
  };

 private:
  void Flush();
  Frame FirstFrame(const Picture& picture, uint64_t delay) const;
  Frame ChangesFrame(const Picture& picture, uint64_t delay) const;
  void Queue(Frame frame);
  void WriteReady(size_t keepInFlight);

  std::FILE* file_ = nullptr;
  GifFileType* gif_ = nullptr;  // writes the file's head and its end
  int scale_ = 1;
  int loops_ = 1;
  bool ok_ = true;
  bool pending_ = false;
  Picture next_;  // the picture not yet written, and how long it stands
  uint64_t nextDelay_ = 0;
  bool started_ = false;
  Picture shown_;  // what the file shows after its last frame
  std::array<uint32_t, 256> global_{};
  std::unordered_map<uint32_t, uint8_t> globalIndex_;  // colour -> first global entry showing it
  size_t threads_ = 1;
  GifLzwTables tables_;  // the encoders' string tables, kept from frame to frame
  std::deque<std::future<std::vector<uint8_t>>> inFlight_;  // compressed frames, in order
};

}  // namespace host_tools
