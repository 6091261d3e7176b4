// What a backend does for the machine: how time goes on while the program polls or waits, and
// the main-thread service points (window, key script) reached from those polls.
//
// The base class is the virtual-time machine that unit tests get: every port access advances the
// clock by one input tick, an idle pass or an empty key poll by kIdleTicks, a delay by its length;
// a wait loop on the retrace bit goes straight to the bit's next change, with the same result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/machine/device.h"

namespace platform {

class Machine;

constexpr Tick kPortAccessTicks = 1;
constexpr Tick kIdleTicks = 64;

class Backend {
 public:
  // A backend that overrides AfterPortAccess says so (plainPortTiming false): the machine then
  // calls it after every access. Otherwise the machine does the base class's work for a write
  // itself, without the call (the port loops of a sample upload make millions of them).
  explicit Backend(bool plainPortTiming = true) : plainPortTiming_(plainPortTiming) {}
  virtual ~Backend() = default;
  bool plainPortTiming() const { return plainPortTiming_; }
  // What the base class's AfterPortAccess does for a write besides moving the clock: the main
  // flow's run of retrace reads ends.
  void EndRetracePolls() { retracePolls_ = 0; }

  // After every port access of the program (main flow or interrupt context).
  virtual void AfterPortAccess(Machine& machine, uint16_t port, bool read);
  // One pass of a busy-wait (pc::Idle) and a key poll that found nothing.
  virtual void Idle(Machine& machine);
  virtual void Delay(Machine& machine, uint32_t milliseconds);
  // At each retrace start, outside interrupt context (virtual-time backends only).
  virtual void OnFrame(Machine& machine, uint64_t frame);
  // The clock the retrace bit of port 3DAh follows (the window's follows the wall clock).
  virtual Tick DisplayClock(const Machine& machine) const;
  // Called when the program writes a console line (text without its line end).
  virtual void OnConsoleLine(const char* text, size_t length);
  // True when the machine's time is driven by another thread (the window's audio or timer).
  virtual bool realTime() const { return false; }

 private:
  bool plainPortTiming_;
  // The main flow's retrace reads in a row (no other access between) and what the last one saw.
  int retracePolls_ = 0;
  bool lastRetrace_ = false;
};

}  // namespace platform
