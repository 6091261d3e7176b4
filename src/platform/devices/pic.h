// The two 8259 interrupt controllers: lines 0-7 at ports 20h/21h (vectors 08h-0Fh) and lines
// 8-15 cascaded on line 2 at ports A0h/A1h (vectors 70h-77h). Masks, requests, in-service bits
// and end of interrupt as the PC's BIOS leaves them set up.
#pragma once

#include <cstdint>

#include "platform/machine/device.h"

namespace platform {

class Pic : public Device {
 public:
  bool timed() const override { return false; }
  Pic();
  uint8_t Read8(uint16_t port) override;
  void Write8(uint16_t port, uint8_t value) override;

  // An edge on line 0-15; it stays requested until delivered.
  void Request(uint8_t line);
  // The line a free CPU would take now (unmasked, requested, above every line in service), or -1.
  int Deliverable() const;
  // The CPU takes line: its request becomes in service.
  void Acknowledge(int line);
  static uint8_t VectorOf(int line) {
    return static_cast<uint8_t>(line < 8 ? 0x08 + line : 0x70 + (line - 8));
  }

  uint16_t mask() const { return mask_; }
  uint16_t requested() const { return irr_; }
  uint16_t inService() const { return isr_; }

 private:
  void EndOfInterrupt(bool slave, uint8_t command);
  uint16_t mask_;
  uint16_t irr_ = 0;
  uint16_t isr_ = 0;
  bool readIsr_[2] = {false, false};
  int initStep_[2] = {0, 0};  // >0 while an ICW sequence is being written to the odd port
  bool expectIcw4_[2] = {false, false};
};

}  // namespace platform
