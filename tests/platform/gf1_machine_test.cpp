// The chip inside the machine: at the configured port with the configured memory, its stream in
// the machine's audio, and no card at all.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/gf1.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace platform {
namespace {

MachineConfig Config(GusModel model, uint16_t port, uint32_t ramKb) {
  MachineConfig config;
  config.headless = true;
  config.sbModel = SbModel::kNone;
  config.gusModel = model;
  config.gusPort = port;
  config.gusRamKb = ramKb;
  return config;
}

void Set8(uint16_t base, uint8_t reg, uint8_t value) {
  pc::PortWrite8(base + 0x103, reg);
  pc::PortWrite8(base + 0x105, value);
}

TEST(Gf1InMachine, AnswersAtTheConfiguredPortWithItsMemory) {
  Machine machine(Config(GusModel::kGus, 0x260, 512));
  MachineScope scope(machine);
  auto* chip = machine.FindDevice<Gf1>();
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(chip->ramBytes(), 512U * 1024U);
  pc::PortWrite8(0x362, 9);
  EXPECT_EQ(pc::PortRead8(0x362), 9);
  // A 16-bit data access reaches the selected register through the bus.
  pc::PortWrite8(0x363, 0x01);
  pc::PortWrite16(0x364, 0x0ABC);
  pc::PortWrite8(0x363, 0x81);
  EXPECT_EQ(pc::PortRead16(0x364), 0x0ABC);
  // The default port is not this card's.
  EXPECT_EQ(pc::PortRead8(0x342), 0xFF);
}

TEST(Gf1InMachine, NoCardReadsFF) {
  Machine machine(Config(GusModel::kNone, 0x240, 1024));
  MachineScope scope(machine);
  EXPECT_EQ(machine.FindDevice<Gf1>(), nullptr);
  for (uint16_t offset : {0x000, 0x006, 0x102, 0x103, 0x104, 0x105, 0x107})
    EXPECT_EQ(pc::PortRead8(static_cast<uint16_t>(0x240 + offset)), 0xFF) << offset;
  EXPECT_EQ(pc::PortRead16(0x344), 0xFFFF);
}

// Machine time makes the chip's samples, which reach the machine's output.
TEST(Gf1InMachine, StreamJoinsTheMachinesAudio) {
  Machine machine(Config(GusModel::kGus, 0x240, 1024));
  MachineScope scope(machine);
  Set8(0x240, 0x4C, 0x01);
  Set8(0x240, 0x0E, 0xD3);
  Set8(0x240, 0x4C, 0x03);
  pc::PortWrite8(0x240, 0x00);
  machine.AdvanceTo(TicksFromSeconds(0.5));
  const size_t expected = machine.audio().outputRate() / 2;
  EXPECT_NEAR(static_cast<double>(machine.audio().Available()), static_cast<double>(expected),
              machine.audio().outputRate() * 0.01);
}

}  // namespace
}  // namespace platform
