// A headless machine made current for one test, with the screen layer initialised, and direct
// views of its video memory, palette and keyboard.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/devices/dac.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/video.h"
#include "platform/machine/machine.h"
#include "screen/screen.h"

class ScreenFixture : public ::testing::Test {
 protected:
  explicit ScreenFixture(platform::MachineConfig config = HeadlessConfig())
      : machine_(std::move(config)), scope_(machine_) {
    screen::ScreenStartUp();
  }

 public:
  static platform::MachineConfig HeadlessConfig() {
    platform::MachineConfig config;
    config.headless = true;
    config.sbModel = platform::SbModel::kNone;
    config.gusModel = platform::GusModel::kNone;
    return config;
  }

 protected:
  uint8_t& Linear(uint32_t address) { return machine_.video().memory()[address]; }
  uint8_t& Pixel(uint32_t x, uint32_t y) { return Linear(640 * y + x); }
  uint64_t WindowCalls() const {
    return const_cast<platform::Machine&>(machine_).video().windowCalls();
  }
  uint8_t Dac(uint8_t entry, int rgb) { return machine_.dac().component(entry, rgb); }
  platform::Keyboard& Keys() { return machine_.keyboard(); }

  // Fills linear addresses from..to_exclusive with a pattern that holds no star colour.
  void FillPattern(uint32_t from, uint32_t to_exclusive) {
    for (uint32_t a = from; a < to_exclusive; ++a)
      Linear(a) = static_cast<uint8_t>((a * 7 + a / 640) % 200);
  }

  platform::Machine machine_;
  platform::MachineScope scope_;
};
