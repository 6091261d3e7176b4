// The monitor's picture: graphics through the DAC, text through the ROM font.
#include "platform/support/frame_renderer.h"

#include <array>

#include "platform/devices/dac.h"
#include "platform/devices/rom_font.h"
#include "platform/devices/video.h"

namespace platform {

namespace {
// Builds the picture from the display's memory or text cells, with the DAC supplying the colours.
// RenderFrame first makes a 256-entry table through MonitorColours, so one palette holds for the
// whole frame. Graphics bytes index that table directly, while RenderText picks from its first 16
// entries by attribute. Six-bit levels are widened by repeating their top two bits at the bottom,
// so 0 stays 0 and 63 becomes 255.
uint32_t Expand(uint8_t six) {
  return static_cast<uint32_t>((six << 2) | (six >> 4));
}

void RenderText(const Video& video, const std::array<uint32_t, 256>& lut, uint64_t frame,
                uint32_t* out) {
  // The VGA blinks characters every 16 frames and the cursor every 8.
  const bool blinkOn = (frame / 16) % 2 == 0;
  const bool cursorOn = (frame / 8) % 2 == 0;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const uint16_t cell = video.textCell(col, row);
      const uint8_t code = cell & 0xFF;
      const uint8_t attr = cell >> 8;
      // Bit 7 is the blink flag, which leaves three bits for the background. Attribute 9Eh is
      // colour 14 on colour 1, blinking.
      const uint32_t bg = lut[(attr >> 4) & 7];
      const uint32_t fg = ((attr & 0x80) && !blinkOn) ? bg : lut[attr & 0x0F];
      const bool cursorHere = cursorOn && col == video.cursorColumn() && row == video.cursorRow();
      for (int r = 0; r < 16; ++r) {
        uint8_t bits = kRomFont8x16[code * 16 + r];
        // The cursor is drawn in the cell's foreground, so in a blinking cell it vanishes along
        // with the character.
        if (cursorHere && r >= 14) bits = 0xFF;
        uint32_t* p = out + (row * 16 + r) * kScreenWidth + col * 8;
        for (int j = 0; j < 8; ++j) p[j] = (bits & (0x80 >> j)) ? fg : bg;
      }
    }
  }
}
}  // namespace

std::array<uint32_t, 256> MonitorColours(const std::array<uint8_t, 768>& dac) {
  std::array<uint32_t, 256> lut;
  for (int i = 0; i < 256; ++i)
    lut[i] = Expand(dac[i * 3]) << 16 | Expand(dac[i * 3 + 1]) << 8 | Expand(dac[i * 3 + 2]);
  return lut;
}

void RenderFrame(const Video& video, const Dac& dac, uint64_t frame, uint32_t* out) {
  const auto lut = MonitorColours(dac.table());
  if (video.mode() == VideoMode::kText) {
    RenderText(video, lut, frame, out);
    return;
  }
  // The memory must hold at least kFramePixels bytes, one per pixel.
  const uint8_t* src = video.memory().data();
  for (int i = 0; i < kFramePixels; ++i) out[i] = lut[src[i]];
}

}  // namespace platform
