// The display's retrace, the display modes, the keyboard and the Windows probe.
#include "platform/pc.h"
#include "screen/screen.h"

namespace screen {

namespace {
constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kVerticalRetraceBit = 0x08;
constexpr uint16_t kKeyboardDataPort = 0x60;
constexpr uint8_t kEscapeMakeCode = 0x01;
constexpr uint16_t kVesaMode640x400 = 0x100;

bool InRetrace() {
  return (pc::PortRead8(kInputStatusPort) & kVerticalRetraceBit) != 0;
}
}  // namespace

void WaitRetrace() {
  // Inside a retrace, first let it end, so the call always returns at the start of one.
  while (InRetrace()) {
  }
  while (!InRetrace()) {
  }
}

void PollKey(uint8_t& scan, uint8_t& character) {
  scan = 0;
  character = 0;
  if (!pc::BiosKeyWaiting()) return;
  const uint16_t key = pc::BiosReadKey();
  scan = static_cast<uint8_t>(key >> 8);
  character = static_cast<uint8_t>(key & 0xFF);
}

bool EscapeHeld() {
  return pc::PortRead8(kKeyboardDataPort) == kEscapeMakeCode;
}

bool WindowsRunning() {
  const uint8_t al = pc::WindowsEnhancedModeCheck();
  return al != 0x00 && al != 0x80;
}

void SetGraphicsMode() {
  pc::VesaSetMode(kVesaMode640x400);
}

void SetTextMode() {
  pc::BiosSetTextMode();
}

}  // namespace screen
