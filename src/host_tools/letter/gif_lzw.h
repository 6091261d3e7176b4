// GIF's image data for 8-bit pixels: variable-length LZW as every GIF decoder reads it (a clear
// code first, codes one bit wider whenever the table outgrows them, a clear code when it is
// full at 4,095 entries), packed into sub-blocks of at most 255 bytes. Our own encoder: giflib's
// looks each pixel up in a hash table slow enough to be most of an animation's time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host_tools {

class GifLzw {
 public:
  // Starts the data of one image at the end of out: the minimum code size and the clear code.
  explicit GifLzw(std::vector<uint8_t>& out);
  // The image's next pixels, in order.
  void Add(const uint8_t* pixels, size_t count);
  // The last code, the end code, the sub-blocks and their terminator.
  void Finish();

 private:
  void Emit(uint32_t code);
  void Clear();

  std::vector<uint8_t>& out_;
  std::vector<uint8_t> codes_;  // the packed codes before they are cut into sub-blocks
  uint64_t bits_ = 0;
  int bitCount_ = 0;
  int width_ = 9;         // bits of the next code
  uint32_t next_ = 258;   // the next string's code
  int32_t current_ = -1;  // the code of the string read so far; -1 before the first pixel
  // Open addressing: (prefix code << 8 | pixel) << 12 | code, or kEmpty.
  std::vector<uint32_t> table_;
};

}  // namespace host_tools
