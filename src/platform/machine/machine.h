// The emulated PC: one Machine owns its devices, its clock and its interrupt controller.
//
// The program reaches the current machine through pc.h. Tests build a Machine, make it current
// with a MachineScope, drive it and throw it away. The devices, the backends and the tools use
// this header.
//
// In a test:
//   platform::Machine m{platform::MachineConfig{}};
//   platform::MachineScope scope(m);        // pc.h calls now reach m
//   m.keyboard().Press(platform::Key::kEnter, {.shift = true});   // keyboard.h: Down, Up, TypeChar
//   m.video().memory()[i], m.video().windowCalls(), m.video().bank()  // video.h
//   m.dac().component(entry, 0..2), m.dac().table()                   // dac.h
//   m.AdvanceBy(ticks); m.consoleTranscript();
// Without a backend set by the host the machine runs in virtual time: every port access is one
// input tick, an idle pass or an empty key poll 64 ticks, DelayMs its length (backend.h).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/device.h"
#include "platform/machine/machine_config.h"
#include "platform/pc.h"

namespace platform {

class AudioMixer;
class Video;
class Dac;
class Keyboard;
class Dos;
class Pit;
class Pic;
class Backend;
class PortLogSink;
class StreamTap;

constexpr uint32_t kConventionalMemoryBytes = 640 * 1024;

class Machine {
 public:
  explicit Machine(MachineConfig config);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const;

  // ---- Bus ----
  // Maps ports low..high (inclusive) to a device; a later mapping of the same port wins.
  void MapPorts(uint16_t low, uint16_t high, Device* device);
  uint8_t PortRead8(uint16_t port);
  uint16_t PortRead16(uint16_t port);
  void PortWrite8(uint16_t port, uint8_t value);
  void PortWrite16(uint16_t port, uint16_t value);
  // Whether a device answers at port: an empty one reads FFh and takes writes to nothing.
  bool PortMapped(uint16_t port) const;

  // ---- Devices ----
  // The machine owns added devices and advances them with its clock. Returns the device.
  template <class T>
  T* AddDevice(std::unique_ptr<T> device) {
    T* raw = device.get();
    AdoptDevice(std::move(device));
    return raw;
  }
  // Registers a device owned elsewhere (it must outlive the machine's use of it).
  void AddTimedDevice(Device* device);
  // The first added device of type T, or nullptr (cards a test or a tool wants to look at).
  template <class T>
  T* FindDevice() const {
    for (const auto& d : devices_)
      if (auto* t = dynamic_cast<T*>(d.get())) return t;
    return nullptr;
  }

  Video& video() { return *video_; }
  Dac& dac();
  Keyboard& keyboard();
  Dos& dos();
  Pit& pit();
  Pic& pic();
  AudioMixer& audio();
  // 640 KB of conventional memory; physical address a is byte a (DMA reads it).
  uint8_t* conventionalMemory();

  // ---- Time and interrupts ----
  Tick Now() const;
  // Runs the machine up to time t: devices in time order, interrupts delivered as they come due
  // (unless interrupts are off or a handler is running; then when that ends).
  void AdvanceTo(Tick t);
  void AdvanceBy(Tick dt);
  // Brings every device up to now, as the use of its port would: the cards render their sound
  // so far, so a listener gets it without waiting for their next event.
  void SynchronizeDevices();
  // An interrupt request on IRQ line 0-15 (edge). Masked lines stay pending in the PIC.
  void RaiseIrq(uint8_t line);
  bool inInterrupt() const;
  // The earliest event the devices have announced: the machine need not run before it unless
  // the program touches a port. Now() when an access may have changed it. Under lock().
  Tick NextEvent() const;
  // The IRQ line whose handler is running, or the one whose handler threw out of it; -1: none.
  int interruptLineRunning() const;

  Backend& backend();

  // ---- Wiring by the host and the pc.h services ----
  // Replaces the backend (the default one runs in virtual time, as unit tests want it).
  void SetBackend(std::unique_ptr<Backend> backend);
  // The interrupt context holds it while it runs; InterruptsOff holds it in the main flow.
  std::recursive_mutex& lock();
  // Another thread runs the machine too (a real-time backend): the bus and the services lock.
  bool threaded() const { return threaded_; }
  pc::InterruptHandler& vector(uint8_t number);
  uint32_t& timeOfDay();  // the BIOS count at 0040:006C
  void CountTimeOfDay();  // one tick of it, wrapping at midnight
  std::mt19937& random();
  // cli / sti: nests; interrupts that came due are delivered when the last one ends.
  void DisableInterrupts();
  void EnableInterrupts();
  // The port log (capture.h; null: none): a line for every access to a port that
  // config().ioLogPorts names (all of them when it names none). The host owns the sink.
  void SetPortLog(PortLogSink* sink);
  bool PortLogged(uint16_t port) const;
  // The console: shown on the text screen, kept in the transcript, passed to the backend by line.
  void ConsoleOutput(std::string_view text);
  void FlushConsole();
  const std::string& consoleTranscript() const;

 public:
  struct State;  // machine_state.h, for the core's own services

 private:
  void DeliverInterrupts();
  // The clock's step after a port write (the backend's AfterPortAccess).
  void AfterWrite(uint16_t port);
  void Step(Tick t);
  // AdvanceTo past its fast path: the lock, events, interrupts and frame services.
  void AdvanceThroughEvents(Tick t);
  void FindNextEvent();
  Device* Touch(uint16_t port);
  // The device of a word access's high byte, up to date.
  Device* HighByteDevice(uint16_t port, Device* low);
  void NoteEvent(const Device* d);
  void AdoptDevice(std::unique_ptr<Device> device);
  std::unique_ptr<State> state_;
  std::vector<std::unique_ptr<Device>> devices_;
  // Copies of the state's, for the services' every call.
  Video* video_ = nullptr;
  bool threaded_ = false;
};

namespace detail {
extern Machine* currentMachine;
[[noreturn]] void NoCurrentMachine();
}  // namespace detail

// The machine that pc.h talks to (inline: every service and pixel of the program asks for it).
inline Machine& CurrentMachine() {
  if (!detail::currentMachine) [[unlikely]]
    detail::NoCurrentMachine();
  return *detail::currentMachine;
}
inline bool HasCurrentMachine() {
  return detail::currentMachine != nullptr;
}
void SetCurrentMachine(Machine* machine);

class MachineScope {
 public:
  explicit MachineScope(Machine& machine)
      : previous_(HasCurrentMachine() ? &CurrentMachine() : nullptr) {
    SetCurrentMachine(&machine);
  }
  ~MachineScope() { SetCurrentMachine(previous_); }
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

// Installs the sound cards that config asks for (cards.cpp). Called by the Machine constructor.
void InstallSoundCards(Machine& machine);
// Hands the cards' own streams to the host's taps (capture.h; null: nowhere). A tap is told of
// its card's stream until it is replaced; the host clears the taps before they go.
void TapCardStreams(Machine& machine, StreamTap* soundBlaster, StreamTap* ultraSound);

}  // namespace platform
