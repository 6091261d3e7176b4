// The machine: port bus, devices in time order, interrupt delivery and the current machine.
#include "platform/machine/machine.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "platform/machine/capture.h"
#include "platform/machine/machine_state.h"

namespace platform {

namespace detail {
Machine* currentMachine = nullptr;

void NoCurrentMachine() {
  throw std::logic_error("no current machine (make one with MachineScope)");
}
}  // namespace detail

namespace {

constexpr uint32_t kTicksPerDay = 0x1800B0;  // BIOS timer ticks from midnight to midnight

// The BIOS's own INT 8: counts the time of day at 0040:006C and ends the interrupt.
void BiosTimerInterrupt() {
  CurrentMachine().CountTimeOfDay();
  pc::PortWrite8(0x20, 0x20);
}

// The BIOS's INT 71h: IRQ 9 is the bus's IRQ 2 on an AT; end it on the second controller and run
// the IRQ 2 vector, whose handler ends it on the first.
void BiosIrq9Redirect() {
  pc::PortWrite8(0xA0, 0x20);
  pc::CallHandler(pc::GetVector(0x0A));
}

bool Logged(const std::vector<PortRange>& ranges, uint16_t port) {
  if (ranges.empty()) return true;
  return std::any_of(ranges.begin(), ranges.end(),
                     [port](const PortRange& r) { return port >= r.low && port <= r.high; });
}
}  // namespace

void SetCurrentMachine(Machine* machine) {
  detail::currentMachine = machine;
  if (machine)
    machine->video().PublishWindow();
  else
    pc::detail::ShowNoWindow();
}

Machine::Machine(MachineConfig config) : state_(std::make_unique<State>(std::move(config))) {
  State& s = *state_;
  s.backend = std::make_unique<Backend>();
  s.audio = std::make_unique<AudioMixer>(s.config.audioRateHz);
  s.audio->SetMasterVolume(s.config.volumeDb);
  s.audio->SetStereoWidth(s.config.stereoWidth / 100.0);
  s.pic = AddDevice(std::make_unique<Pic>());
  MapPorts(0x20, 0x21, s.pic);
  MapPorts(0xA0, 0xA1, s.pic);
  s.pit = AddDevice(std::make_unique<Pit>(*this));
  MapPorts(0x40, 0x43, s.pit);
  s.dac = AddDevice(std::make_unique<Dac>());
  MapPorts(0x3C7, 0x3C9, s.dac);
  s.video = AddDevice(std::make_unique<Video>(*this, *s.dac));
  video_ = s.video;
  MapPorts(0x3DA, 0x3DA, s.video);
  s.keyboard = AddDevice(std::make_unique<Keyboard>());
  MapPorts(0x60, 0x60, s.keyboard);
  MapPorts(0x64, 0x64, s.keyboard);
  s.vectors[0x08] = BiosTimerInterrupt;
  s.vectors[0x71] = BiosIrq9Redirect;
  s.random.seed(s.config.seed.value_or(0));
  s.dos = std::make_unique<Dos>(s.config, conventionalMemory());
  InstallSoundCards(*this);
}

Machine::~Machine() {
  if (detail::currentMachine == this) SetCurrentMachine(nullptr);
}

void Machine::SetPortLog(PortLogSink* sink) {
  state_->portLog = sink;
}

bool Machine::PortLogged(uint16_t port) const {
  return state_->portLog != nullptr && Logged(state_->config.ioLogPorts, port);
}

const MachineConfig& Machine::config() const {
  return state_->config;
}

void Machine::MapPorts(uint16_t low, uint16_t high, Device* device) {
  for (uint32_t p = low; p <= high; ++p) {
    state_->ports[p] = device;
    state_->unclockedWrites[p] =
        device != nullptr && device->WriteNeedsNoClock(static_cast<uint16_t>(p));
  }
}

namespace {
void LogAccess(PortLogSink* log, const MachineConfig& config, Tick now, const char* kind,
               uint16_t port, unsigned value) {
  if (!log || !Logged(config.ioLogPorts, port)) return;
  char line[64];
  const int length =
      std::snprintf(line, sizeof line, "%" PRIu64 " %s %X %X\n", now, kind, port, value);
  if (length > 0) log->Line(std::string_view(line, std::min<size_t>(length, sizeof line - 1)));
}
}  // namespace

namespace {
// The core's passive devices change no timed state when their ports are used.
bool Passive(const Machine::State& s, const Device* d) {
  return d == s.video || d == s.dac || d == s.keyboard;
}
}  // namespace

bool Machine::PortMapped(uint16_t port) const {
  return state_->ports[port] != nullptr;
}

Device* Machine::Touch(uint16_t port) {
  State& s = *state_;
  Device* d = s.ports[port];
  if (d && !Passive(s, d)) d->AdvanceTo(s.now);  // the device is up to date when its port is used
  return d;
}

Device* Machine::HighByteDevice(uint16_t port, Device* low) {
  // A device that holds both bytes is up to date already: it was just run up to the time.
  const auto next = static_cast<uint16_t>(port + 1);
  return state_->ports[next] == low ? low : Touch(next);
}

void Machine::NoteEvent(const Device* d) {
  // After an access only the device used can have an earlier event; one that moved later leaves
  // the machine's next event early, which costs a step that finds nothing.
  State& s = *state_;
  if (d && !Passive(s, d)) s.nextEvent = std::min(s.nextEvent, d->NextEventTick());
}

uint8_t Machine::PortRead8(uint16_t port) {
  uint8_t value;
  {
    BusLock guard(*state_);
    Device* d = Touch(port);
    value = d ? d->Read8(port) : 0xFF;
    NoteEvent(d);
    if (state_->portLog) LogAccess(state_->portLog, state_->config, state_->now, "R8", port, value);
  }
  state_->backend->AfterPortAccess(*this, port, true);
  return value;
}

uint16_t Machine::PortRead16(uint16_t port) {
  uint16_t value;
  {
    BusLock guard(*state_);
    Device* d = Touch(port);
    Device* high = HighByteDevice(port, d);
    if (d == high) {
      value = d ? d->Read16(port) : 0xFFFF;
    } else {
      // The two bytes belong to different devices: the bus splits the access.
      const uint8_t lo = d ? d->Read8(port) : 0xFF;
      const uint8_t hi = high ? high->Read8(static_cast<uint16_t>(port + 1)) : 0xFF;
      value = static_cast<uint16_t>(hi << 8 | lo);
    }
    NoteEvent(d);
    if (high != d) NoteEvent(high);
    if (state_->portLog)
      LogAccess(state_->portLog, state_->config, state_->now, "R16", port, value);
  }
  state_->backend->AfterPortAccess(*this, port, true);
  return value;
}

void Machine::PortWrite8(uint16_t port, uint8_t value) {
  State& s = *state_;
  {
    BusLock guard(s);
    if (s.portLog) LogAccess(s.portLog, s.config, s.now, "W8", port, value);
    if (Device* d = s.ports[port]) {
      const bool timed = !Passive(s, d) && !s.unclockedWrites[port];
      if (timed) d->AdvanceTo(s.now);  // the device is up to date when its port is used
      d->Write8(port, value);
      if (timed) s.nextEvent = std::min(s.nextEvent, d->NextEventTick());
    }
    // A line just unmasked, or one an end of interrupt freed, is taken at once.
    if ((port & ~1) == 0x20 || (port & ~1) == 0xA0) DeliverInterrupts();
  }
  AfterWrite(port);
}

void Machine::AfterWrite(uint16_t port) {
  State& s = *state_;
  if (!s.backend->plainPortTiming()) {
    s.backend->AfterPortAccess(*this, port, false);
    return;
  }
  // Backend::AfterPortAccess for a write, without its calls.
  if (!s.inInterrupt) s.backend->EndRetracePolls();
  const Tick t = s.now + kPortAccessTicks;
  if (!s.threaded && !s.dirty && !s.irqRaised && t < s.nextEvent &&
      s.framesHandled >= s.video->framesStarted()) {
    s.now = t;
    return;
  }
  AdvanceThroughEvents(t);
}

void Machine::PortWrite16(uint16_t port, uint16_t value) {
  {
    BusLock guard(*state_);
    if (state_->portLog)
      LogAccess(state_->portLog, state_->config, state_->now, "W16", port, value);
    Device* d = Touch(port);
    Device* high = HighByteDevice(port, d);
    if (d == high) {
      if (d) d->Write16(port, value);
    } else {
      if (d) d->Write8(port, static_cast<uint8_t>(value));
      if (high) high->Write8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
    }
    NoteEvent(d);
    if (high != d) NoteEvent(high);
  }
  AfterWrite(port);
}

void Machine::AdoptDevice(std::unique_ptr<Device> device) {
  if (device->timed()) state_->timed.push_back(device.get());
  state_->dirty = true;
  devices_.push_back(std::move(device));
}

void Machine::AddTimedDevice(Device* device) {
  std::lock_guard guard(state_->lock);
  state_->timed.push_back(device);
  state_->dirty = true;
}

Dac& Machine::dac() {
  return *state_->dac;
}
Keyboard& Machine::keyboard() {
  return *state_->keyboard;
}
Dos& Machine::dos() {
  return *state_->dos;
}
Pit& Machine::pit() {
  return *state_->pit;
}
Pic& Machine::pic() {
  return *state_->pic;
}
AudioMixer& Machine::audio() {
  return *state_->audio;
}
uint8_t* Machine::conventionalMemory() {
  return state_->conventional.data();
}
Backend& Machine::backend() {
  return *state_->backend;
}
Tick Machine::Now() const {
  return state_->now;
}
bool Machine::inInterrupt() const {
  return state_->inInterrupt;
}
Tick Machine::NextEvent() const {
  return state_->dirty ? state_->now : state_->nextEvent;
}
int Machine::interruptLineRunning() const {
  return state_->runningLine;
}

void Machine::SetBackend(std::unique_ptr<Backend> backend) {
  state_->threaded = backend->realTime();
  threaded_ = state_->threaded;
  state_->backend = std::move(backend);
}
std::recursive_mutex& Machine::lock() {
  return state_->lock;
}
pc::InterruptHandler& Machine::vector(uint8_t number) {
  return state_->vectors[number];
}
uint32_t& Machine::timeOfDay() {
  return state_->timeOfDay;
}
std::mt19937& Machine::random() {
  return state_->random;
}
const std::string& Machine::consoleTranscript() const {
  return state_->consoleTranscript;
}

void Machine::CountTimeOfDay() {
  state_->timeOfDay = (state_->timeOfDay + 1) % kTicksPerDay;
}

void Machine::RaiseIrq(uint8_t line) {
  BusLock guard(*state_);
  // The bus's IRQ 2 reaches the second controller's line 9 (the first one's line 2 is the
  // cascade); the BIOS hands it on to the IRQ 2 vector.
  if (line == 2) line = 9;
  if (line < 16) state_->pic->Request(line);
  state_->irqRaised = true;
}

void Machine::AdvanceBy(Tick dt) {
  AdvanceTo(state_->now + dt);
}

void Machine::AdvanceTo(Tick t) {
  State& s = *state_;
  // The common case of every port access: no other thread, no event due, nothing to deliver and
  // no frame waiting for its services.
  if (!s.threaded && !s.dirty && !s.irqRaised && t >= s.now && t < s.nextEvent &&
      s.framesHandled >= s.video->framesStarted()) {
    s.now = t;
    return;
  }
  AdvanceThroughEvents(t);
}

[[gnu::noinline]] void Machine::AdvanceThroughEvents(Tick t) {
  State& s = *state_;
  {
    BusLock guard(s);
    if (t < s.now) t = s.now;
    // Between events, with no request to deliver, time moves on without visiting the devices
    // (they render lazily, up to the time of their next port access or event).
    if (s.dirty) {
      s.dirty = false;
      FindNextEvent();
    }
    if (!s.irqRaised && t < s.nextEvent) {
      s.now = t;
    } else {
      Step(t);
    }
  }
  // The key script and the other frame services run in the main flow, between handlers.
  if (!s.inInterrupt && !s.backend->realTime()) {
    while (s.framesHandled < s.video->framesStarted()) {
      const uint64_t frame = s.framesHandled++;
      s.backend->OnFrame(*this, frame);
    }
  }
}

void Machine::SynchronizeDevices() {
  std::lock_guard guard(state_->lock);
  Step(state_->now);
}

void Machine::Step(Tick t) {
  State& s = *state_;
  bool reached = false;
  for (;;) {
    // The next event after now (a device still reporting one at or before now is already up to
    // date with it), so the clock always moves forward. The same pass finds the earliest event
    // of all, which is the machine's next one once t is reached.
    Tick next = t;
    Tick earliest = kNever;
    for (Device* d : s.timed) {
      const Tick event = d->NextEventTick();
      earliest = std::min(earliest, event);
      if (event > s.now) next = std::min(next, event);
    }
    if (reached) {
      s.nextEvent = earliest;
      break;
    }
    s.now = next;
    for (size_t i = 0; i < s.timed.size(); ++i) s.timed[i]->AdvanceTo(next);
    DeliverInterrupts();
    reached = s.now >= t;
  }
  s.dirty = false;
  s.irqRaised = false;
}

void Machine::FindNextEvent() {
  State& s = *state_;
  s.nextEvent = kNever;
  for (Device* d : s.timed) s.nextEvent = std::min(s.nextEvent, d->NextEventTick());
}

void Machine::DeliverInterrupts() {
  State& s = *state_;
  while (!s.inInterrupt && s.interruptsOff == 0) {
    int line = s.pic->Deliverable();
    if (line < 0) return;
    s.pic->Acknowledge(line);
    pc::InterruptHandler handler = s.vectors[Pic::VectorOf(line)];
    struct InHandler {
      bool& flag;
      explicit InHandler(bool& f) : flag(f) { flag = true; }
      ~InHandler() { flag = false; }
    } running(s.inInterrupt);
    s.runningLine = line;
    if (handler) {
      handler();
    } else {
      // The BIOS's default handler for an unclaimed line just ends the interrupt.
      if (line >= 8) s.pic->Write8(0xA0, 0x20);
      s.pic->Write8(0x20, 0x20);
    }
    s.runningLine = -1;
  }
}

void Machine::DisableInterrupts() {
  state_->lock.lock();
  ++state_->interruptsOff;
}

void Machine::EnableInterrupts() {
  State& s = *state_;
  if (s.interruptsOff > 0 && --s.interruptsOff == 0) DeliverInterrupts();
  s.lock.unlock();
}

void Machine::ConsoleOutput(std::string_view text) {
  State& s = *state_;
  s.video->ConsoleWrite(text);
  s.consoleTranscript.append(text);
  for (char c : text) {
    if (c == '\n') {
      s.backend->OnConsoleLine(s.consoleLine.data(), s.consoleLine.size());
      s.consoleLine.clear();
    } else if (c != '\r') {
      s.consoleLine.push_back(c);
    }
  }
}

void Machine::FlushConsole() {
  State& s = *state_;
  if (s.consoleLine.empty()) return;
  s.backend->OnConsoleLine(s.consoleLine.data(), s.consoleLine.size());
  s.consoleLine.clear();
}

}  // namespace platform
