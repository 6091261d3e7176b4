// Choosing each frame's rectangle and colours, and compressing the frames; giflib writes the
// file's head and end.
#include "host_tools/letter/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "host_tools/letter/gif_lzw.h"

namespace host_tools {

namespace {

constexpr uint64_t kLongestDelay = 65535;  // hundredths: the field is 16 bits
constexpr int kColours = 256;
constexpr int kWordPixels = 8;
constexpr size_t kMostThreads = 4;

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

int ToFile(GifFileType* gif, const GifByteType* bytes, int count) {
  return static_cast<int>(
      std::fwrite(bytes, 1, static_cast<size_t>(count), static_cast<std::FILE*>(gif->UserData)));
}

// Each pixel of the row scale times over.
void WidenRow(const uint8_t* row, int width, int scale, uint8_t* out) {
  if (scale == 2) {
    for (int x = 0; x < width; ++x) out[2 * x] = out[2 * x + 1] = row[x];
    return;
  }
  for (int x = 0; x < width; ++x, out += scale)
    std::memset(out, row[x], static_cast<size_t>(scale));
}

// The Netscape block: the repeats after the first play, 0 for ever.
bool PutLoops(GifFileType* gif, int loops) {
  const int repeats = loops == 0 ? 0 : loops - 1;
  const GifByteType count[3] = {1, static_cast<GifByteType>(repeats & 0xFF),
                                static_cast<GifByteType>(repeats >> 8)};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, count) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

void PutWord(std::vector<uint8_t>& bytes, int value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// The frame's graphic control block and image, as the file holds them between its head and its
// end: the delay, "leave the picture" disposal and the transparent entry; the rectangle, its own
// colour table if any, and the pixels through our LZW encoder, each row widened once at a scale.
std::vector<uint8_t> Compress(const GifAnimation::Frame& frame, GifLzwTables& tables) {
  std::vector<uint8_t> bytes = {0x21, 0xF9, 4};
  constexpr uint8_t kLeaveInPlace = 1 << 2, kHasTransparent = 1;
  bytes.push_back(frame.transparent >= 0 ? kLeaveInPlace | kHasTransparent : kLeaveInPlace);
  PutWord(bytes, static_cast<int>(frame.delay));
  bytes.push_back(static_cast<uint8_t>(frame.transparent >= 0 ? frame.transparent : 0));
  bytes.push_back(0);
  bytes.push_back(0x2C);
  for (int value : {frame.left, frame.top, frame.width, frame.height})
    PutWord(bytes, value * frame.scale);
  constexpr uint8_t kLocalTableOf256 = 0x80 | 7;
  bytes.push_back(frame.localColours ? kLocalTableOf256 : 0);
  if (frame.localColours)
    for (uint32_t colour : frame.colours)
      for (int shift : {16, 8, 0}) bytes.push_back(static_cast<uint8_t>(colour >> shift));
  std::unique_ptr<GifLzwTable> table = tables.Take();
  GifLzw lzw(bytes, *table, static_cast<uint8_t>(frame.transparent >= 0 ? frame.transparent : 0));
  std::vector<uint8_t> line(static_cast<size_t>(frame.width) * frame.scale);
  for (int y = 0; y < frame.height; ++y) {
    const uint8_t* row = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
    if (frame.scale > 1) {
      WidenRow(row, frame.width, frame.scale, line.data());
      row = line.data();
    }
    for (int k = 0; k < frame.scale; ++k) lzw.Add(row, line.size());
  }
  lzw.Finish();
  tables.Give(std::move(table));
  return bytes;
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
        const bool changed =
            a[x] != b[x] ? from.colours[a[x]] != to.colours[b[x]] : recoloured[b[x]];
        if (!changed) continue;
        changes.push_back(row + static_cast<uint32_t>(x));
        if (stopAtFirst) return changes;
      }
    }
  }
  return changes;
}

GifAnimation::GifAnimation()
    : threads_(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMostThreads)) {}

GifAnimation::~GifAnimation() {
  for (auto& frame : inFlight_) frame.wait();
  if (gif_) EGifCloseFile(gif_, nullptr);
  if (file_) std::fclose(file_);
}

bool GifAnimation::Open(const std::string& path, int scale, int loops) {
  scale_ = scale;
  loops_ = loops;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  int error = 0;
  gif_ = EGifOpen(file_, ToFile, &error);
  return gif_ != nullptr;
}

bool GifAnimation::Add(Picture& picture, uint64_t delay) {
  if (pending_ && FindChanges(next_, picture, true).empty()) {
    nextDelay_ += delay;
    return ok_;
  }
  if (pending_) Flush();
  std::swap(next_, picture);
  nextDelay_ = delay;
  pending_ = true;
  return ok_;
}

bool GifAnimation::ReplaceLast(Picture& picture, uint64_t delay) {
  if (!pending_) return Add(picture, delay);
  std::swap(next_, picture);
  nextDelay_ += delay;
  return ok_;
}

bool GifAnimation::Close() {
  if (!gif_) return false;
  if (pending_) Flush();
  WriteReady(0);
  int error = 0;
  const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;  // writes the file's end
  gif_ = nullptr;
  const bool flushed = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok_ && closed && flushed;
}

void GifAnimation::Flush() {
  pending_ = false;
  const uint64_t first = std::min(nextDelay_, kLongestDelay);
  if (!started_) {
    started_ = true;
    global_ = next_.colours;
    for (int i = kColours - 1; i >= 0; --i) globalIndex_[global_[i]] = static_cast<uint8_t>(i);
    EGifSetGifVersion(gif_, true);
    ColorMapObject* colours = ColourMap(global_);
    ok_ = EGifPutScreenDesc(gif_, kPictureWidth * scale_, kPictureHeight * scale_, 8, 0, colours) ==
              GIF_OK &&
          ok_;
    GifFreeMapObject(colours);
    if (loops_ != 1) ok_ = PutLoops(gif_, loops_) && ok_;
    Queue(FirstFrame(next_, first));
  } else {
    Queue(ChangesFrame(next_, first));
  }
  // A longer time than one frame can hold: the picture stands on under transparent pixels.
  for (uint64_t rest = nextDelay_ - first; rest > 0;) {
    Frame pause;
    pause.scale = scale_;
    pause.delay = std::min(rest, kLongestDelay);
    pause.transparent = 0;
    pause.pixels.assign(1, 0);
    rest -= pause.delay;
    Queue(std::move(pause));
  }
  std::swap(shown_, next_);
}

GifAnimation::Frame GifAnimation::FirstFrame(const Picture& picture, uint64_t delay) const {
  Frame frame;
  frame.width = kPictureWidth;
  frame.height = kPictureHeight;
  frame.scale = scale_;
  frame.delay = delay;
  frame.pixels = picture.pixels;
  return frame;
}

GifAnimation::Frame GifAnimation::ChangesFrame(const Picture& picture, uint64_t delay) const {
  Frame frame;
  frame.scale = scale_;
  frame.delay = delay;
  const std::vector<uint32_t> changes = FindChanges(shown_, picture, false);
  if (changes.empty()) {
    frame.transparent = 0;
    frame.pixels.assign(1, 0);
    return frame;
  }
  int left = kPictureWidth, right = 0;
  for (uint32_t p : changes) {
    const int x = static_cast<int>(p % kPictureWidth);
    left = std::min(left, x);
    right = std::max(right, x);
  }
  const int top = static_cast<int>(changes.front() / kPictureWidth);
  const int bottom = static_cast<int>(changes.back() / kPictureWidth);
  frame.left = left;
  frame.top = top;
  frame.width = right - left + 1;
  frame.height = bottom - top + 1;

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
  for (uint32_t p : changes) local = local || !mapped[picture.pixels[p]];
  if (local)
    for (int i = 0; i < kColours; ++i) map[i] = static_cast<uint8_t>(i);
  bool usedEntry[kColours] = {};
  for (uint32_t p : changes) usedEntry[map[picture.pixels[p]]] = true;
  int transparent = -1;
  for (int i = 0; i < kColours && transparent < 0; ++i)
    if (!usedEntry[i]) transparent = i;
  if (transparent < 0) {
    // Every entry is drawn: the whole rectangle goes out in the picture's own colours.
    local = true;
    for (int i = 0; i < kColours; ++i) map[i] = static_cast<uint8_t>(i);
  }
  frame.transparent = transparent;
  frame.localColours = local;
  if (local) frame.colours = picture.colours;

  const size_t area = static_cast<size_t>(frame.width) * frame.height;
  if (transparent < 0) {
    frame.pixels.resize(area);
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x)
        frame.pixels[static_cast<size_t>(y) * frame.width + x] =
            map[picture.pixels[static_cast<size_t>(top + y) * kPictureWidth + left + x]];
  } else {
    frame.pixels.assign(area, static_cast<uint8_t>(transparent));
    for (uint32_t p : changes) {
      const int y = static_cast<int>(p / kPictureWidth) - top;
      const int x = static_cast<int>(p % kPictureWidth) - left;
      frame.pixels[static_cast<size_t>(y) * frame.width + x] = map[picture.pixels[p]];
    }
  }
  return frame;
}

void GifAnimation::Queue(Frame frame) {
  if (threads_ <= 1) {
    std::promise<std::vector<uint8_t>> done;
    done.set_value(Compress(frame, tables_));
    inFlight_.push_back(done.get_future());
  } else {
    inFlight_.push_back(std::async(
        std::launch::async, [frame = std::move(frame), this] { return Compress(frame, tables_); }));
  }
  WriteReady(2 * threads_);
}

void GifAnimation::WriteReady(size_t keepInFlight) {
  while (inFlight_.size() > keepInFlight) {
    const std::vector<uint8_t> bytes = inFlight_.front().get();
    inFlight_.pop_front();
    ok_ =
        !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && ok_;
  }
}

}  // namespace host_tools
