// The cascaded 8259 pair as the BIOS programs them: fully nested priority (0, 1, 8-15, 3-7),
// non-specific and specific end of interrupt, IRR or ISR readable through OCW3.
#include "platform/devices/pic.h"

namespace platform {

namespace {
// Lines in priority order: the slave's lines take the place of master line 2.
constexpr int kPriorityOrder[15] = {0, 1, 8, 9, 10, 11, 12, 13, 14, 15, 3, 4, 5, 6, 7};

int PriorityRank(int line) {
  for (int i = 0; i < 15; ++i)
    if (kPriorityOrder[i] == line) return i;
  return 15;
}
}  // namespace

// The BIOS leaves the timer, the keyboard, the cascade and the floppy unmasked, and on the slave
// line 9, which carries the bus's IRQ 2.
Pic::Pic() : mask_(0xFD00 | 0xB8) {}

void Pic::Request(uint8_t line) {
  irr_ |= static_cast<uint16_t>(1u << line);
}

int Pic::Deliverable() const {
  // Asked after every event: with no unmasked request there is nothing to look for.
  if ((irr_ & ~mask_) == 0) return -1;
  // The highest-priority line in service blocks itself and every line below it.
  int limit = 15;
  for (int i = 0; i < 15; ++i) {
    int line = kPriorityOrder[i];
    if (isr_ & (1u << line)) {
      limit = i;
      break;
    }
  }
  const bool cascadeOpen = !(mask_ & (1u << 2));
  for (int i = 0; i < limit; ++i) {
    int line = kPriorityOrder[i];
    if (!(irr_ & (1u << line)) || (mask_ & (1u << line))) continue;
    if (line >= 8 && !cascadeOpen) continue;
    return line;
  }
  return -1;
}

void Pic::Acknowledge(int line) {
  irr_ &= static_cast<uint16_t>(~(1u << line));
  isr_ |= static_cast<uint16_t>(1u << line);
  if (line >= 8) isr_ |= 1u << 2;
}

void Pic::EndOfInterrupt(bool slave, uint8_t command) {
  const int first = slave ? 8 : 0;
  if ((command & 0xE0) == 0x60) {  // specific EOI for line command & 7
    isr_ &= static_cast<uint16_t>(~(1u << (first + (command & 7))));
    return;
  }
  // Non-specific: the highest-priority line in service on this chip.
  int best = -1;
  for (int line = first; line < first + 8; ++line) {
    if (!(isr_ & (1u << line))) continue;
    if (best < 0 || PriorityRank(line) < PriorityRank(best)) best = line;
  }
  if (best >= 0) isr_ &= static_cast<uint16_t>(~(1u << best));
}

uint8_t Pic::Read8(uint16_t port) {
  const bool slave = port >= 0xA0;
  const int shift = slave ? 8 : 0;
  if (port & 1) return static_cast<uint8_t>(mask_ >> shift);
  return static_cast<uint8_t>((readIsr_[slave] ? isr_ : irr_) >> shift);
}

void Pic::Write8(uint16_t port, uint8_t value) {
  const bool slave = port >= 0xA0;
  const int shift = slave ? 8 : 0;
  if (port & 1) {
    if (initStep_[slave] > 0) {
      // ICW2 (vector base), ICW3 (cascade), ICW4: the machine keeps the PC's fixed layout.
      ++initStep_[slave];
      if (initStep_[slave] > (expectIcw4_[slave] ? 4 : 3)) initStep_[slave] = 0;
      return;
    }
    mask_ = static_cast<uint16_t>((mask_ & ~(0xFF << shift)) | (value << shift));
    return;
  }
  if (value & 0x10) {  // ICW1: start of an initialisation sequence
    initStep_[slave] = 2;
    expectIcw4_[slave] = value & 1;
    mask_ = static_cast<uint16_t>(mask_ & ~(0xFF << shift));
    isr_ = static_cast<uint16_t>(isr_ & ~(0xFF << shift));
    return;
  }
  if ((value & 0x18) == 0x08) {  // OCW3
    if (value & 2) readIsr_[slave] = value & 1;
    return;
  }
  if (value & 0x20) EndOfInterrupt(slave, value);  // OCW2 with EOI
}

}  // namespace platform
