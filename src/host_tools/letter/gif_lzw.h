// GIF's image data for 8-bit pixels: variable-length LZW as every GIF decoder reads it (a clear
// code first, codes one bit wider whenever the table outgrows them, a clear code when it is
// full at 4,095 entries), packed into sub-blocks of at most 255 bytes. Our own encoder: giflib's
// looks each pixel up in a hash table slow enough to be most of an animation's time; ours finds
// it in a table indexed by string and pixel, and a frame's long runs of transparent pixels a
// whole run at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace host_tools {

// The string table: for each string's code and a next pixel, the longer string's code. Its 4 MB
// are kept from image to image and never cleared: a clear only starts a new generation, and
// entries of older ones count as absent.
class GifLzwTable {
 public:
  static constexpr uint32_t kAbsent = 0xFFFFFFFF;
  GifLzwTable();
  void Clear();
  // key: a string's code << 8 | the next pixel.
  uint32_t Find(uint32_t key) const {
    const uint32_t entry = entries_[key];
    return entry >> kCodeBits == generation_ ? entry & kCodeMask : kAbsent;
  }
  void Put(uint32_t key, uint32_t code) { entries_[key] = generation_ << kCodeBits | code; }

 private:
  static constexpr int kCodeBits = 12;
  static constexpr uint32_t kCodeMask = (1u << kCodeBits) - 1;
  std::vector<uint32_t> entries_;
  uint32_t generation_ = 1;
};

// Tables for the encoders that run at once, handed out and given back.
class GifLzwTables {
 public:
  std::unique_ptr<GifLzwTable> Take();
  void Give(std::unique_ptr<GifLzwTable> table);

 private:
  std::mutex lock_;
  std::vector<std::unique_ptr<GifLzwTable>> free_;
};

class GifLzw {
 public:
  // Starts the data of one image at the end of out: the minimum code size and the clear code.
  // Runs of runPixel (a frame's transparent entry, say) are matched a run at a time.
  GifLzw(std::vector<uint8_t>& out, GifLzwTable& table, uint8_t runPixel);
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
  GifLzwTable& table_;
  // The table's strings of runPixel alone are the strings of 1 to longestRun_ of them, a string
  // of L being runCodes_[L]: a run of the pixel is matched by its length, not pixel by pixel.
  uint8_t runPixel_;
  uint32_t longestRun_ = 1;
  uint32_t currentRun_ = 0;  // the string read so far is this many runPixel_ (0: it is not)
  std::array<uint16_t, 4097> runCodes_{};
};

}  // namespace host_tools
