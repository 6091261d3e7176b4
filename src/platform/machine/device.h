// What a device of the emulated PC offers the machine: ports, and activity in time.
#pragma once

#include <cstdint>
#include <limits>

namespace platform {

// Machine time in ticks of the PIT's input clock.
using Tick = uint64_t;
constexpr uint32_t kPitHz = 1193182;
constexpr Tick kNever = std::numeric_limits<Tick>::max();

constexpr Tick TicksFromSeconds(double seconds) {
  return static_cast<Tick>(seconds * kPitHz);
}
constexpr double SecondsFromTicks(Tick ticks) {
  return static_cast<double>(ticks) / kPitHz;
}

class Device {
 public:
  virtual ~Device() = default;

  // Port access for the ranges the device mapped. 16-bit access defaults to two byte accesses
  // (low byte at port, high byte at port + 1), as on the ISA bus.
  virtual uint8_t Read8(uint16_t port) {
    (void)port;
    return 0xFF;
  }
  virtual void Write8(uint16_t port, uint8_t value) {
    (void)port;
    (void)value;
  }
  virtual uint16_t Read16(uint16_t port) {
    return static_cast<uint16_t>(Read8(port) | (Read8(static_cast<uint16_t>(port + 1)) << 8));
  }
  virtual void Write16(uint16_t port, uint16_t value) {
    Write8(port, static_cast<uint8_t>(value));
    Write8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  }

  // The time of the device's next event that others can see (an interrupt, a status change), or
  // kNever. The machine never advances past it without calling AdvanceTo first.
  virtual Tick NextEventTick() const { return kNever; }
  // Runs the device up to machine time now (renders its audio, raises its interrupt lines).
  // Called with non-decreasing times.
  virtual void AdvanceTo(Tick now) { (void)now; }
  // False for a device that keeps neither of the two above (its state changes only when its
  // ports are used): the machine's clock then never visits it.
  virtual bool timed() const { return true; }
  // True for a port whose writes change nothing the device's clock drives (a select that only
  // says where the next data access goes): the machine writes it without running the device up
  // to the time first, and its next event stays as it was. Asked once, when the port is mapped.
  virtual bool WriteNeedsNoClock(uint16_t port) const {
    (void)port;
    return false;
  }
};

}  // namespace platform
