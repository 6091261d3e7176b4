// The 8253/8254 timer, channel 0 (ports 40h and 43h): a divisor of the 1,193,182 Hz input clock
// (0 means 65,536), modes 2 and 3, raising IRQ 0 at the end of every period.
#pragma once

#include <cstdint>

#include "platform/machine/device.h"

namespace platform {

class Machine;

class Pit : public Device {
 public:
  explicit Pit(Machine& machine);
  uint8_t Read8(uint16_t port) override;
  void Write8(uint16_t port, uint8_t value) override;
  Tick NextEventTick() const override { return nextIrq_; }
  void AdvanceTo(Tick now) override;

  // Input clocks per period (1 .. 65,536).
  uint32_t divisor() const { return divisor_; }
  double rateHz() const { return static_cast<double>(kPitHz) / divisor_; }
  uint8_t mode() const { return mode_; }

 private:
  uint16_t CurrentCount() const;
  Machine& machine_;
  uint32_t divisor_ = 65536;
  uint32_t pendingDivisor_ = 0;  // a count written without a new mode: taken at the next reload
  uint8_t mode_ = 3;
  uint8_t access_ = 3;     // 1 low byte, 2 high byte, 3 low then high
  bool highNext_ = false;  // lo/hi access: the next data byte is the high one
  uint8_t lowByte_ = 0;
  bool restartOnCount_ = false;
  Tick periodStart_ = 0;
  Tick nextIrq_ = 65536;
  bool latched_ = false;
  uint16_t latch_ = 0;
  bool latchHighNext_ = false;
};

}  // namespace platform
