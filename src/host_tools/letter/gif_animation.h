// An animated GIF of pictures written as they come, with Debian's giflib. The first picture's
// 256 colours are the global colour table; a later picture is drawn as the rectangle around what
// it changes, unchanged pixels transparent, and its colours are found in the global table (the
// letter screens only rotate colours the table already holds) or else given a table of its own.
// A picture that looks the same as the one before only lengthens that one's time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host_tools/letter/letter_picture.h"

struct GifFileType;
using GifPixelType = unsigned char;

// The pixels (linear indices, in order) at which `to` looks different from `from`: another colour
// index showing another colour, or the same index recoloured. stopAtFirst: at most one.
std::vector<uint32_t> FindChanges(const Picture& from, const Picture& to, bool stopAtFirst);

class GifAnimation {
 public:
  GifAnimation() = default;
  ~GifAnimation();  // closes an open file (without its last picture: Close writes that)
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  bool Open(const std::string& path, int scale);
  // The picture, shown for delay hundredths of a second.
  bool Add(const Picture& picture, uint64_t delay);
  // Writes the last picture and ends the file; false when anything could not be written.
  bool Close();

 private:
  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // inclusive
  };
  void Flush();
  bool WriteFirst(const Picture& picture, uint64_t delay);
  bool WriteChanges(const Picture& picture, uint64_t delay);
  bool WriteControl(uint64_t delay, int transparent);
  bool WriteDescriptor(const Box& box, const std::array<uint32_t, 256>* localColours);
  bool WritePause(uint64_t delay);

  GifFileType* gif_ = nullptr;
  int scale_ = 1;
  bool ok_ = true;
  bool pending_ = false;
  Picture next_;  // the picture not yet written, and how long it stands
  uint64_t nextDelay_ = 0;
  bool started_ = false;
  Picture shown_;  // what the file shows after its last frame
  std::array<uint32_t, 256> global_{};
  std::unordered_map<uint32_t, uint8_t> globalIndex_;  // colour -> first global entry showing it
  std::vector<GifPixelType> line_;
};
