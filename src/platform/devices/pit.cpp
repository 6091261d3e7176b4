// Channel 0 of the 8253: the count reloads every divisor input clocks and raises IRQ 0.
#include "platform/devices/pit.h"

#include "platform/machine/machine.h"

namespace platform {

Pit::Pit(Machine& machine) : machine_(machine) {}

void Pit::AdvanceTo(Tick now) {
  while (nextIrq_ <= now) {
    machine_.RaiseIrq(0);
    periodStart_ = nextIrq_;
    if (pendingDivisor_) {
      divisor_ = pendingDivisor_;
      pendingDivisor_ = 0;
    }
    nextIrq_ = periodStart_ + divisor_;
  }
}

uint16_t Pit::CurrentCount() const {
  const Tick now = machine_.Now();
  const Tick elapsed = now >= periodStart_ ? (now - periodStart_) % divisor_ : 0;
  uint32_t count = divisor_ - static_cast<uint32_t>(elapsed);
  if (mode_ == 3) count = (count * 2) % divisor_;  // mode 3 counts down by two, twice a period
  return static_cast<uint16_t>(count);
}

uint8_t Pit::Read8(uint16_t port) {
  if (port != 0x40) return 0xFF;  // channels 1 and 2 are not wired; 43h is write-only
  uint16_t count = latched_ ? latch_ : CurrentCount();
  uint8_t value;
  if (access_ == 1) {
    value = static_cast<uint8_t>(count);
    latched_ = false;
  } else if (access_ == 2) {
    value = static_cast<uint8_t>(count >> 8);
    latched_ = false;
  } else {
    value = latchHighNext_ ? static_cast<uint8_t>(count >> 8) : static_cast<uint8_t>(count);
    if (latchHighNext_) latched_ = false;
    latchHighNext_ = !latchHighNext_;
  }
  return value;
}

void Pit::Write8(uint16_t port, uint8_t value) {
  if (port == 0x43) {
    if ((value >> 6) != 0) return;  // only channel 0 exists
    const uint8_t access = (value >> 4) & 3;
    if (access == 0) {  // counter latch
      latch_ = CurrentCount();
      latched_ = true;
      latchHighNext_ = false;
      return;
    }
    access_ = access;
    mode_ = (value >> 1) & 7;
    if (mode_ > 5) mode_ -= 4;  // modes 6 and 7 are 2 and 3
    highNext_ = false;
    latchHighNext_ = false;
    restartOnCount_ = true;
    return;
  }
  if (port != 0x40) return;
  uint32_t count;
  if (access_ == 1) {
    count = value;
  } else if (access_ == 2) {
    count = static_cast<uint32_t>(value) << 8;
  } else if (!highNext_) {
    lowByte_ = value;
    highNext_ = true;
    return;
  } else {
    highNext_ = false;
    count = static_cast<uint32_t>(value) << 8 | lowByte_;
  }
  if (count == 0) count = 65536;
  if (restartOnCount_) {
    // A count after a control word starts the counter at once.
    restartOnCount_ = false;
    divisor_ = count;
    pendingDivisor_ = 0;
    periodStart_ = machine_.Now();
    nextIrq_ = periodStart_ + divisor_;
  } else {
    pendingDivisor_ = count;  // modes 2 and 3 take a new count at the next reload
  }
}

}  // namespace platform
