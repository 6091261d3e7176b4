// The four palette operations: one port access each, nothing cached.
#include "screen/dac.h"

#include "platform/pc.h"

namespace screen {

namespace {
constexpr uint16_t kDacReadIndexPort = 0x3C7;
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
}  // namespace

void SetDacWriteIndex(uint8_t index) {
  pc::PortWrite8(kDacWriteIndexPort, index);
}

void WriteDac(uint8_t value) {
  pc::PortWrite8(kDacDataPort, value);
}

void SetDacReadIndex(uint8_t index) {
  pc::PortWrite8(kDacReadIndexPort, index);
}

uint8_t ReadDac() {
  return pc::PortRead8(kDacDataPort);
}

}  // namespace screen
