// Writing the animation's frames with giflib.
#include "host_tools/letter/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kLongestDelay = 65535;  // hundredths: the field is 16 bits
constexpr int kColours = 256;
constexpr int kWordPixels = 8;

ColorMapObject* ColourMap(const std::array<uint32_t, 256>& colours) {
  GifColorType entries[kColours];
  for (int i = 0; i < kColours; ++i) {
    entries[i].Red = static_cast<GifByteType>(colours[i] >> 16);
    entries[i].Green = static_cast<GifByteType>(colours[i] >> 8);
    entries[i].Blue = static_cast<GifByteType>(colours[i]);
  }
  return GifMakeMapObject(kColours, entries);
}

uint64_t Word(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

}  // namespace

std::vector<uint32_t> FindChanges(const Picture& from, const Picture& to, bool stopAtFirst) {
  // Indices whose colour differs: where both pictures hold the same index, only these change.
  bool recoloured[kColours];
  std::vector<uint8_t> recolouredList;
  for (int i = 0; i < kColours; ++i) {
    recoloured[i] = from.colours[i] != to.colours[i];
    if (recoloured[i]) recolouredList.push_back(static_cast<uint8_t>(i));
  }
  std::vector<uint32_t> changes;
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint32_t row = static_cast<uint32_t>(y) * kPictureWidth;
    const uint8_t* a = from.pixels.data() + row;
    const uint8_t* b = to.pixels.data() + row;
    bool rowRecoloured = recolouredList.size() > 8;
    for (size_t k = 0; k < recolouredList.size() && !rowRecoloured; ++k)
      rowRecoloured = std::memchr(b, recolouredList[k], kPictureWidth) != nullptr;
    if (!rowRecoloured && std::memcmp(a, b, kPictureWidth) == 0) continue;
    for (int w = 0; w < kPictureWidth; w += kWordPixels) {
      if (!rowRecoloured && Word(a + w) == Word(b + w)) continue;
      for (int x = w; x < w + kWordPixels; ++x) {
        const bool changed = a[x] != b[x] ? from.colours[a[x]] != to.colours[b[x]]
                                          : recoloured[b[x]];
        if (!changed) continue;
        changes.push_back(row + static_cast<uint32_t>(x));
        if (stopAtFirst) return changes;
      }
    }
  }
  return changes;
}

GifAnimation::~GifAnimation() {
  if (gif_) EGifCloseFile(gif_, nullptr);
}

bool GifAnimation::Open(const std::string& path, int scale) {
  int error = 0;
  gif_ = EGifOpenFileName(path.c_str(), false, &error);
  scale_ = scale;
  return gif_ != nullptr;
}

bool GifAnimation::Add(const Picture& picture, uint64_t delay) {
  if (pending_ && FindChanges(next_, picture, true).empty()) {
    nextDelay_ += delay;
    return ok_;
  }
  if (pending_) Flush();
  next_ = picture;
  nextDelay_ = delay;
  pending_ = true;
  return ok_;
}

bool GifAnimation::Close() {
  if (!gif_) return false;
  if (pending_) Flush();
  int error = 0;
  const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
  gif_ = nullptr;
  return ok_ && closed;
}

void GifAnimation::Flush() {
  pending_ = false;
  const uint64_t first = std::min(nextDelay_, kLongestDelay);
  const bool written = started_ ? WriteChanges(next_, first) : WriteFirst(next_, first);
  ok_ = written && ok_;
  for (uint64_t rest = nextDelay_ - first; rest > 0;) {
    const uint64_t part = std::min(rest, kLongestDelay);
    ok_ = WritePause(part) && ok_;
    rest -= part;
  }
  std::swap(shown_, next_);
}

bool GifAnimation::WriteControl(uint64_t delay, int transparent) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(delay);
  control.TransparentColor = transparent;
  GifByteType bytes[4];
  EGifGCBToExtension(&control, bytes);
  return EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, bytes) == GIF_OK;
}

bool GifAnimation::WriteDescriptor(const Box& box, const std::array<uint32_t, 256>* localColours) {
  ColorMapObject* colours = localColours ? ColourMap(*localColours) : nullptr;
  const bool written =
      EGifPutImageDesc(gif_, box.left * scale_, box.top * scale_,
                       (box.right - box.left + 1) * scale_, (box.bottom - box.top + 1) * scale_,
                       false, colours) == GIF_OK;
  GifFreeMapObject(colours);
  return written;
}

bool GifAnimation::WritePause(uint64_t delay) {
  // One transparent pixel: the picture stands on.
  if (!WriteControl(delay, 0) || !WriteDescriptor(Box{}, nullptr)) return false;
  line_.assign(static_cast<size_t>(scale_), 0);
  for (int k = 0; k < scale_; ++k)
    if (EGifPutLine(gif_, line_.data(), scale_) != GIF_OK) return false;
  return true;
}

bool GifAnimation::WriteFirst(const Picture& picture, uint64_t delay) {
  started_ = true;
  global_ = picture.colours;
  for (int i = kColours - 1; i >= 0; --i) globalIndex_[global_[i]] = static_cast<uint8_t>(i);
  EGifSetGifVersion(gif_, true);
  ColorMapObject* colours = ColourMap(global_);
  const bool screen = EGifPutScreenDesc(gif_, kPictureWidth * scale_, kPictureHeight * scale_, 8,
                                        0, colours) == GIF_OK;
  GifFreeMapObject(colours);
  const Box all{0, 0, kPictureWidth - 1, kPictureHeight - 1};
  if (!screen || !WriteControl(delay, NO_TRANSPARENT_COLOR) || !WriteDescriptor(all, nullptr))
    return false;
  line_.resize(static_cast<size_t>(kPictureWidth) * scale_);
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * kPictureWidth;
    for (int x = 0; x < kPictureWidth; ++x)
      std::fill_n(line_.begin() + static_cast<ptrdiff_t>(x) * scale_, scale_, row[x]);
    for (int k = 0; k < scale_; ++k)
      if (EGifPutLine(gif_, line_.data(), static_cast<int>(line_.size())) != GIF_OK) return false;
  }
  return true;
}

bool GifAnimation::WriteChanges(const Picture& picture, uint64_t delay) {
  const std::vector<uint32_t> changes = FindChanges(shown_, picture, false);
  if (changes.empty()) return WritePause(delay);
  Box box{kPictureWidth, static_cast<int>(changes.front() / kPictureWidth), 0,
          static_cast<int>(changes.back() / kPictureWidth)};
  for (uint32_t p : changes) {
    const int x = static_cast<int>(p % kPictureWidth);
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, x);
  }

  // Each changed pixel's colour as an entry of the global table, where the table has it.
  std::array<uint8_t, 256> map;
  bool mapped[kColours];
  for (int i = 0; i < kColours; ++i) {
    map[i] = static_cast<uint8_t>(i);
    mapped[i] = picture.colours[i] == global_[i];
    if (mapped[i]) continue;
    const auto found = globalIndex_.find(picture.colours[i]);
    if (found == globalIndex_.end()) continue;
    map[i] = found->second;
    mapped[i] = true;
  }
  bool local = false;
  bool usedEntry[kColours] = {};
  for (uint32_t p : changes) local = local || !mapped[picture.pixels[p]];
  if (local)
    for (int i = 0; i < kColours; ++i) map[i] = static_cast<uint8_t>(i);
  for (uint32_t p : changes) usedEntry[map[picture.pixels[p]]] = true;
  int transparent = NO_TRANSPARENT_COLOR;
  for (int i = 0; i < kColours && transparent < 0; ++i)
    if (!usedEntry[i]) transparent = i;
  if (transparent < 0) {
    // Every entry is drawn: the whole rectangle goes out in the picture's own colours.
    local = true;
    for (int i = 0; i < kColours; ++i) map[i] = static_cast<uint8_t>(i);
  }

  if (!WriteControl(delay, transparent) ||
      !WriteDescriptor(box, local ? &picture.colours : nullptr))
    return false;
  const int width = box.right - box.left + 1;
  line_.resize(static_cast<size_t>(width) * scale_);
  auto put = [&](int x, uint8_t value) {
    std::fill_n(line_.begin() + static_cast<ptrdiff_t>(x - box.left) * scale_, scale_, value);
  };
  size_t next = 0;
  for (int y = box.top; y <= box.bottom; ++y) {
    const uint32_t row = static_cast<uint32_t>(y) * kPictureWidth;
    if (transparent < 0) {
      for (int x = box.left; x <= box.right; ++x) put(x, map[picture.pixels[row + x]]);
    } else {
      std::fill(line_.begin(), line_.end(), static_cast<uint8_t>(transparent));
      for (; next < changes.size() && changes[next] < row + kPictureWidth; ++next)
        put(static_cast<int>(changes[next] - row), map[picture.pixels[changes[next]]]);
    }
    for (int k = 0; k < scale_; ++k)
      if (EGifPutLine(gif_, line_.data(), static_cast<int>(line_.size())) != GIF_OK) return false;
  }
  return true;
}
