// The pc.h services of the machine core: ports, vectors, time, video BIOS, keyboard BIOS, the
// multiplex query, the console and the random generator.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/devices/keyboard.h"
#include "platform/devices/video.h"
#include "platform/machine/backend.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace pc {

namespace {
// The machine is looked up again on each call, so a switch of the current machine takes effect
// with the next service.
platform::Machine& M() {
  return platform::CurrentMachine();
}

// The machine's lock for a service, taken only when another thread runs the machine too.
class ServiceLock {
 public:
  // The mutex is recursive, so a service called from an interrupt handler, whose thread already
  // holds it, does not block on itself.
  ServiceLock() : lock_(M().threaded() ? &M().lock() : nullptr) {
    if (lock_) lock_->lock();
  }
  ~ServiceLock() {
    if (lock_) lock_->unlock();
  }
  ServiceLock(const ServiceLock&) = delete;
  ServiceLock& operator=(const ServiceLock&) = delete;

 private:
  std::recursive_mutex* lock_;
};
}  // namespace

uint8_t PortRead8(uint16_t port) {
  return M().PortRead8(port);
}
uint16_t PortRead16(uint16_t port) {
  return M().PortRead16(port);
}
void PortWrite8(uint16_t port, uint8_t value) {
  M().PortWrite8(port, value);
}
void PortWrite16(uint16_t port, uint16_t value) {
  M().PortWrite16(port, value);
}

InterruptHandler GetVector(uint8_t vector) {
  ServiceLock guard;
  return M().vector(vector);
}

void SetVector(uint8_t vector, InterruptHandler handler) {
  ServiceLock guard;
  // The accessor returns a reference, so this assignment replaces the table entry itself; the
  // guard keeps it apart from a thread delivering interrupts.
  M().vector(vector) = handler;
}

void CallHandler(InterruptHandler handler) {
  if (handler) handler();
}

InterruptsOff::InterruptsOff() {
  M().DisableInterrupts();
}
InterruptsOff::~InterruptsOff() {
  M().EnableInterrupts();
}

// Takes no ServiceLock: the window backend sleeps in here, and a held lock would stall the thread
// that advances the clock.
void Idle() {
  M().backend().Idle(M());
}

void DelayMs(uint32_t milliseconds) {
  M().backend().Delay(M(), milliseconds);
}

uint32_t BiosTimeOfDay() {
  ServiceLock guard;
  return M().timeOfDay();
}

void VesaSetMode(uint16_t mode) {
  ServiceLock guard;
  M().video().SetVesaMode(mode);
}

void BiosSetTextMode() {
  ServiceLock guard;
  M().video().SetTextMode();
}

namespace detail {
namespace {
// Its memory stays null, so a bank selection is still counted but leaves the view null.
VesaWindow noWindow;
}
VesaWindow* vesaWindow = &noWindow;
void ShowNoWindow() {
  vesaWindow = &noWindow;
}
}  // namespace detail

bool BiosKeyWaiting() {
  bool waiting;
  {
    ServiceLock guard;
    waiting = M().keyboard().KeyWaiting();
  }
  // The guard has ended by now, so the machine's other thread can run during the pause. Without
  // this step, a loop that only polls for keys would not let virtual time go on.
  if (!waiting) M().backend().Idle(M());
  return waiting;
}

uint16_t BiosReadKey() {
  ServiceLock guard;
  return M().keyboard().ReadKey();
}

uint8_t WindowsEnhancedModeCheck() {
  return M().config().windowsAl;
}

void ConsoleWrite(std::string_view text) {
  ServiceLock guard;
  M().ConsoleOutput(text);
}

void ConsoleWriteLine(std::string_view text) {
  // One guard spans both outputs, so another thread that takes the lock cannot put text between
  // the line and its ending.
  ServiceLock guard;
  M().ConsoleOutput(text);
  M().ConsoleOutput("\r\n");
}

void ConsoleWarnLine(std::string_view text) {
  ConsoleWriteLine(text);
  std::fprintf(stderr, "quillbox: %.*s\n", static_cast<int>(text.size()), text.data());
}

void ConsoleClear() {
  ServiceLock guard;
  M().FlushConsole();
  M().video().ConsoleClear();
}

void RandomizeFromClock() {
  platform::Machine& m = M();
  ServiceLock guard;
  // A configured seed wins even in real time. In virtual time the machine's own count is used, so
  // the host's clock does not affect the sequence.
  if (m.config().seed) {
    m.random().seed(*m.config().seed);
  } else if (m.backend().realTime()) {
    m.random().seed(
        static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  } else {
    m.random().seed(m.timeOfDay());
  }
}

uint32_t Random(uint32_t n) {
  if (n == 0) return 0;
  platform::Machine& m = M();
  ServiceLock guard;
  // Rejection keeps every value equally likely.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % n;
  uint32_t r;
  // The limit is a multiple of n. For n = 10 it is 4294967290: the six draws from there up are
  // repeated, and each remainder keeps 429496729 draws.
  do r = static_cast<uint32_t>(m.random()());
  while (r >= limit);
  return r % n;
}

}  // namespace pc
