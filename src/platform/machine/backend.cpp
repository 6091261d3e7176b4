// The virtual-time behaviour every backend starts from.
#include "platform/machine/backend.h"

#include <algorithm>

#include "platform/devices/video.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {
constexpr uint16_t kInputStatusPort = 0x3DA;

}  // namespace

void Backend::AfterPortAccess(Machine& machine, uint16_t port, bool read) {
  if (machine.inInterrupt()) {
    machine.AdvanceBy(kPortAccessTicks);
    return;
  }
  // The retrace reads are left to their tick-by-tick course when the port log records them.
  if (!read || port != kInputStatusPort || machine.PortLogged(kInputStatusPort)) {
    retracePolls_ = 0;
    machine.AdvanceBy(kPortAccessTicks);
    return;
  }
  // The program reads the retrace bit in wait loops only: a read that sees what the read just
  // before it saw is a loop that goes on reading, one tick apart, until the bit changes. The
  // clock goes to that edge at once; every event on the way comes at its own time as before.
  const Tick now = machine.Now();
  const bool retrace = Video::InRetrace(DisplayClock(machine));
  if (retracePolls_ > 0 && retrace == lastRetrace_) {
    machine.AdvanceTo(
        std::max(Video::NextRetraceEdge(DisplayClock(machine)), now + kPortAccessTicks));
  } else {
    machine.AdvanceBy(kPortAccessTicks);
  }
  retracePolls_ = 1;
  lastRetrace_ = retrace;
}

void Backend::Idle(Machine& machine) {
  retracePolls_ = 0;
  machine.AdvanceBy(kIdleTicks);
}

void Backend::Delay(Machine& machine, uint32_t milliseconds) {
  retracePolls_ = 0;
  const Tick start = machine.Now();
  const Tick end = start + static_cast<Tick>(milliseconds) * kPitHz / 1000;
  // In frame-sized steps, so the key script and the frame services keep their pace.
  while (machine.Now() < end) machine.AdvanceTo(std::min<Tick>(end, machine.Now() + 1000));
}

void Backend::OnFrame(Machine&, uint64_t) {}

Tick Backend::DisplayClock(const Machine& machine) const {
  return machine.Now();
}

void Backend::OnConsoleLine(const char*, size_t) {}

}  // namespace platform
