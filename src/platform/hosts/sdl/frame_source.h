// The machine's picture for the window, rendered again only where the display changed: in
// graphics mode, the rows of video memory that differ from the last picture and the rows that
// use a colour the DAC changed; in text mode or at a mode change, all of it. rows() says which
// rows may differ from the last picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

class Video;
class Dac;

class FrameSource {
 public:
  FrameSource();
  void Render(const Video& video, const Dac& dac, uint64_t frame);
  const uint32_t* pixels() const { return pixels_.data(); }
  const std::vector<bool>& rows() const { return rows_; }

 private:
  std::vector<uint32_t> pixels_;
  std::vector<bool> rows_;
  std::vector<uint8_t> memory_;  // the graphics picture's bytes last rendered
  std::array<uint8_t, 768> dac_{};
  std::array<uint32_t, 256> colours_{};
  // The colours each graphics row uses, a bit an entry: a palette change looks at these rather
  // than at every byte of the picture.
  using ColourSet = std::array<uint64_t, 4>;
  std::vector<ColourSet> rowColours_;
  bool graphics_ = false;  // the last picture was graphics
};

}  // namespace platform
