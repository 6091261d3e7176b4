// The LZW string table, the codes' bit packing and the sub-blocks.
#include "host_tools/letter/gif_lzw.h"

#include <algorithm>

namespace host_tools {

namespace {

constexpr int kMinimumCodeSize = 8;
constexpr uint32_t kClearCode = 256, kEndCode = 257, kFirstFree = 258;
constexpr uint32_t kLargestCode = 4095;
constexpr int kWidestCode = 12;
constexpr uint32_t kTableBits = 13;  // 8,192 places for at most 4,096 strings
constexpr uint32_t kTableMask = (1u << kTableBits) - 1;
constexpr uint32_t kEmpty = 0xFFFFFFFF;
constexpr size_t kSubBlock = 255;

uint32_t PlaceOf(uint32_t key) {
  return (key * 2654435761u) >> (32 - kTableBits);
}

}  // namespace

GifLzw::GifLzw(std::vector<uint8_t>& out) : out_(out), table_(size_t{1} << kTableBits, kEmpty) {
  out_.push_back(kMinimumCodeSize);
  Emit(kClearCode);
}

void GifLzw::Emit(uint32_t code) {
  bits_ |= static_cast<uint64_t>(code) << bitCount_;
  bitCount_ += width_;
  while (bitCount_ >= 8) {
    codes_.push_back(static_cast<uint8_t>(bits_));
    bits_ >>= 8;
    bitCount_ -= 8;
  }
  // The decoder widens its codes once the table holds a code that needs the next bit.
  if (next_ >= (1u << width_) && width_ < kWidestCode) ++width_;
}

void GifLzw::Clear() {
  Emit(kClearCode);
  next_ = kFirstFree;
  width_ = kMinimumCodeSize + 1;
  std::fill(table_.begin(), table_.end(), kEmpty);
}

void GifLzw::Add(const uint8_t* pixels, size_t count) {
  size_t i = 0;
  if (current_ < 0 && count > 0) current_ = pixels[i++];
  auto current = static_cast<uint32_t>(current_);
  for (; i < count; ++i) {
    const uint32_t pixel = pixels[i];
    const uint32_t key = current << 8 | pixel;
    uint32_t place = PlaceOf(key);
    uint32_t entry;
    while ((entry = table_[place]) != kEmpty && entry >> 12 != key)
      place = (place + 1) & kTableMask;
    if (entry != kEmpty) {
      current = entry & 0xFFF;
      continue;
    }
    Emit(current);
    current = pixel;
    if (next_ >= kLargestCode) {
      Clear();
    } else {
      table_[place] = key << 12 | next_++;
    }
  }
  if (current_ >= 0) current_ = static_cast<int32_t>(current);
}

void GifLzw::Finish() {
  if (current_ >= 0) Emit(static_cast<uint32_t>(current_));
  Emit(kEndCode);
  if (bitCount_ > 0) codes_.push_back(static_cast<uint8_t>(bits_));
  for (size_t at = 0; at < codes_.size(); at += kSubBlock) {
    const size_t length = std::min(kSubBlock, codes_.size() - at);
    out_.push_back(static_cast<uint8_t>(length));
    out_.insert(out_.end(), codes_.begin() + static_cast<std::ptrdiff_t>(at),
                codes_.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  out_.push_back(0);
}

}  // namespace host_tools
