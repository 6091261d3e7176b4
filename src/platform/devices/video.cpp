// VideoMemory, the VESA window, the text screen and the retrace timing.
#include "platform/devices/video.h"

#include <algorithm>
#include <cmath>

#include "platform/devices/dac.h"
#include "platform/machine/backend.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace platform {

namespace {
constexpr uint16_t kBlankCell = 0x0720;  // a space in light grey on black
constexpr uint16_t kVesaNoClear = 0x8000;
}  // namespace

Video::Video(Machine& machine, Dac& dac) : machine_(machine), dac_(dac) {
  text_.fill(kBlankCell);
}

Tick Video::FrameStart(uint64_t frame) {
  // Rounded to the nearest tick as llround rounds, without its call: the product is positive
  // and far below 2^52, so adding a half is exact.
  return static_cast<Tick>(static_cast<double>(frame) * kFrameTicks + 0.5);
}

uint64_t Video::FrameAt(Tick t) {
  uint64_t n = static_cast<uint64_t>(static_cast<double>(t) / kFrameTicks);
  while (n > 0 && FrameStart(n) > t) --n;
  while (FrameStart(n + 1) <= t) ++n;
  return n;
}

bool Video::InRetrace(Tick t) {
  return static_cast<double>(t - FrameStart(FrameAt(t))) < kRetraceTicks;
}

bool Video::InRetraceCached(Tick t) const {
  if (t < cachedStart_ || t >= cachedNext_) {
    const uint64_t frame = FrameAt(t);
    cachedStart_ = FrameStart(frame);
    cachedNext_ = FrameStart(frame + 1);
  }
  return static_cast<double>(t - cachedStart_) < kRetraceTicks;
}

uint8_t Video::Read8(uint16_t port) {
  if (port != 0x3DA) return 0xFF;
  // Bit 3: vertical retrace; bit 0: the display is blanked (set all through the retrace).
  return InRetraceCached(machine_.backend().DisplayClock(machine_)) ? 0x09 : 0x00;
}

Tick Video::NextEventTick() const {
  return nextFrameStart_;
}

void Video::AdvanceTo(Tick now) {
  while (nextFrameStart_ <= now) nextFrameStart_ = FrameStart(++framesStarted_);
}

Tick Video::NextRetraceEdge(Tick t) {
  const uint64_t frame = FrameAt(t);
  const Tick start = FrameStart(frame);
  // The first tick at which InRetrace no longer holds, or the next frame's start.
  const auto end = start + static_cast<Tick>(std::ceil(kRetraceTicks));
  return t < end ? end : FrameStart(frame + 1);
}

void Video::SetVesaMode(uint16_t mode) {
  const uint16_t number = mode & 0x1FF;
  if (number == 0x03) {
    SetTextMode();
    return;
  }
  if (number != 0x100) return;  // the only graphics mode this adapter offers
  mode_ = VideoMode::kGraphics;
  if (!(mode & kVesaNoClear)) memory_.fill(0);
  dac_.LoadDefaultPalette();
  window_.bank = 0;
  window_.view = memory_.data();
}

void Video::PublishWindow() {
  pc::detail::vesaWindow = &window_;
}

void Video::SetWindow(uint16_t bank) {
  pc::detail::SetWindowBank(window_, bank);
}

void Video::SetTextMode() {
  mode_ = VideoMode::kText;
  text_.fill(kBlankCell);
  cursorCol_ = 0;
  cursorRow_ = 0;
  dac_.LoadDefaultPalette();
  window_.bank = 0;
  window_.view = memory_.data();
}

void Video::NewLine() {
  cursorCol_ = 0;
  if (++cursorRow_ < kTextRows) return;
  cursorRow_ = kTextRows - 1;
  std::copy(text_.begin() + kTextColumns, text_.end(), text_.begin());
  std::fill(text_.end() - kTextColumns, text_.end(), kBlankCell);
}

void Video::ConsoleWrite(std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case '\r':
        cursorCol_ = 0;
        break;
      case '\n':
        NewLine();
        break;
      case '\b':
        if (cursorCol_ > 0) --cursorCol_;
        break;
      case '\a':
        break;
      case '\t':
        cursorCol_ = std::min(kTextColumns - 1, (cursorCol_ / 8 + 1) * 8);
        break;
      default:
        text_[cursorRow_ * kTextColumns + cursorCol_] = static_cast<uint16_t>(0x0700 | c);
        if (++cursorCol_ == kTextColumns) NewLine();
        break;
    }
  }
}

void Video::ShowTextScreen(const std::array<uint16_t, kTextColumns * kTextRows>& cells,
                           int cursorCol, int cursorRow) {
  text_ = cells;
  cursorCol_ = std::clamp(cursorCol, 0, kTextColumns - 1);
  cursorRow_ = std::clamp(cursorRow, 0, kTextRows - 1);
}

void Video::ConsoleClear() {
  text_.fill(kBlankCell);
  cursorCol_ = 0;
  cursorRow_ = 0;
}

}  // namespace platform
