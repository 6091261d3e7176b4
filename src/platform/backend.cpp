// The virtual-time behaviour every backend starts from.
#include "platform/backend.h"

#include "platform/machine.h"

namespace platform {

void Backend::AfterPortAccess(Machine& machine, uint16_t, bool) {
  machine.AdvanceBy(kPortAccessTicks);
}

void Backend::Idle(Machine& machine) {
  machine.AdvanceBy(kIdleTicks);
}

void Backend::Delay(Machine& machine, uint32_t milliseconds) {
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
