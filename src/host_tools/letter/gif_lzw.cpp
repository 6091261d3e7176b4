// The LZW string table, the codes' bit packing and the sub-blocks.
#include "host_tools/letter/gif_lzw.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace host_tools {

namespace {

constexpr int kMinimumCodeSize = 8;
constexpr uint32_t kClearCode = 256, kEndCode = 257, kFirstFree = 258;
constexpr uint32_t kLargestCode = 4095;
constexpr int kWidestCode = 12;
constexpr size_t kSubBlock = 255;
constexpr uint32_t kGenerations = 1u << 20;  // what the entries' upper bits hold

// How many of the first count pixels are pixel, eight at a time (in memory order: the lowest
// byte of a little-endian word comes first).
size_t RunLength(const uint8_t* pixels, size_t count, uint8_t pixel) {
  const uint64_t all = 0x0101010101010101ull * pixel;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, pixels + i, sizeof word);
    if (const uint64_t differ = word ^ all; differ != 0)
      return i + static_cast<size_t>(std::countr_zero(differ) / 8);
  }
  while (i < count && pixels[i] == pixel) ++i;
  return i;
}

}  // namespace

GifLzwTable::GifLzwTable() : entries_(size_t{kLargestCode + 1} << 8, 0) {}

void GifLzwTable::Clear() {
  if (++generation_ < kGenerations) return;
  std::fill(entries_.begin(), entries_.end(), 0);
  generation_ = 1;
}

std::unique_ptr<GifLzwTable> GifLzwTables::Take() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (free_.empty()) return std::make_unique<GifLzwTable>();
  std::unique_ptr<GifLzwTable> table = std::move(free_.back());
  free_.pop_back();
  return table;
}

void GifLzwTables::Give(std::unique_ptr<GifLzwTable> table) {
  const std::lock_guard<std::mutex> hold(lock_);
  free_.push_back(std::move(table));
}

GifLzw::GifLzw(std::vector<uint8_t>& out, GifLzwTable& table, uint8_t runPixel)
    : out_(out), table_(table), runPixel_(runPixel) {
  table_.Clear();
  runCodes_[1] = runPixel;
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
  table_.Clear();
  longestRun_ = 1;
}

void GifLzw::Add(const uint8_t* pixels, size_t count) {
  size_t i = 0;
  if (current_ < 0 && count > 0) {
    current_ = pixels[i++];
    currentRun_ = current_ == runPixel_ ? 1 : 0;
  }
  auto current = static_cast<uint32_t>(current_);
  while (i < count) {
    const uint32_t pixel = pixels[i];
    if (pixel == runPixel_ && currentRun_ > 0) {
      // The run goes on: as far as the table's longest run, the string is found at once.
      const size_t run = RunLength(pixels + i, count - i, runPixel_);
      const size_t reach = std::min<size_t>(currentRun_ + run, longestRun_);
      if (reach > currentRun_) {
        i += reach - currentRun_;
        currentRun_ = static_cast<uint32_t>(reach);
        current = runCodes_[reach];
        continue;
      }
      // At the longest run: the next pixel of it is a string the table does not hold yet.
    }
    ++i;
    const uint32_t key = current << 8 | pixel;
    const uint32_t longer = table_.Find(key);
    if (longer != GifLzwTable::kAbsent) {
      current = longer;
      currentRun_ = 0;
      continue;
    }
    Emit(current);
    if (next_ >= kLargestCode) {
      Clear();
    } else {
      if (pixel == runPixel_ && currentRun_ == longestRun_)
        runCodes_[++longestRun_] = static_cast<uint16_t>(next_);
      table_.Put(key, next_++);
    }
    current = pixel;
    currentRun_ = pixel == runPixel_ ? 1 : 0;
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
