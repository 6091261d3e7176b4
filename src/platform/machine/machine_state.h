// The machine's private state, shared by machine.cpp and the pc.h services of the core.
#pragma once

#include <array>
#include <bitset>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/dac.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/pic.h"
#include "platform/devices/pit.h"
#include "platform/devices/video.h"
#include "platform/dos/dos.h"
#include "platform/machine/backend.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace platform {

struct Machine::State {
  explicit State(MachineConfig c) : config(std::move(c)) {}
  MachineConfig config;
  std::array<Device*, 65536> ports{};
  // The mapped ports whose device says a write needs no clock (Device::WriteNeedsNoClock).
  std::bitset<65536> unclockedWrites;
  std::vector<Device*> timed;
  Tick now = 0;
  // The earliest event any timed device has announced, valid while !dirty. Between events and
  // with nothing to deliver, time moves on without visiting every device.
  Tick nextEvent = 0;
  // A device was added (its events are not in nextEvent yet); an interrupt request waits to be
  // delivered.
  bool dirty = true;
  bool irqRaised = true;
  // Another thread runs the machine too (the window's): port accesses and the clock take the lock.
  bool threaded = false;
  Pic* pic = nullptr;
  Pit* pit = nullptr;
  Dac* dac = nullptr;
  Video* video = nullptr;
  Keyboard* keyboard = nullptr;
  std::vector<uint8_t> conventional = std::vector<uint8_t>(kConventionalMemoryBytes, 0);
  std::unique_ptr<Dos> dos;
  std::unique_ptr<AudioMixer> audio;
  std::unique_ptr<Backend> backend;
  std::array<pc::InterruptHandler, 256> vectors{};
  int interruptsOff = 0;
  bool inInterrupt = false;
  int runningLine = -1;  // left set when a handler throws, so a report can name it
  bool advancing = false;
  uint64_t framesHandled = 0;
  uint32_t timeOfDay = 0;
  std::mt19937 random{0};
  std::string consoleLine;
  std::string consoleTranscript;
  PortLogSink* portLog = nullptr;
  // Held by the interrupt context while it runs and by InterruptsOff in the main flow.
  std::recursive_mutex lock;
};

// The machine's lock for the bus and the clock, taken only when another thread runs the machine.
class BusLock {
 public:
  explicit BusLock(Machine::State& s) : lock_(s.threaded ? &s.lock : nullptr) {
    if (lock_) lock_->lock();
  }
  ~BusLock() {
    if (lock_) lock_->unlock();
  }
  BusLock(const BusLock&) = delete;
  BusLock& operator=(const BusLock&) = delete;

 private:
  std::recursive_mutex* lock_;
};

}  // namespace platform
