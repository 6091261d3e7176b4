// The bus, the clock, the timer and the random generator of the emulated PC.
#include <gtest/gtest.h>

#include "platform/devices/dac.h"
#include "platform/devices/pit.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace {

using platform::Machine;
using platform::MachineConfig;
using platform::MachineScope;

TEST(Bus, UnansweredPortsReadAllOnes) {
  Machine m{MachineConfig{}};
  MachineScope scope(m);
  EXPECT_EQ(pc::PortRead8(0x300), 0xFF);
  EXPECT_EQ(pc::PortRead16(0x300), 0xFFFF);
  pc::PortWrite8(0x300, 0x12);  // dropped
  EXPECT_EQ(pc::PortRead8(0x300), 0xFF);
}

TEST(Bus, LaterMappingWinsAndSixteenBitAccessSplits) {
  struct Latch : platform::Device {
    uint8_t bytes[2] = {0, 0};
    uint16_t base;
    explicit Latch(uint16_t b) : base(b) {}
    uint8_t Read8(uint16_t port) override { return bytes[port - base]; }
    void Write8(uint16_t port, uint8_t v) override { bytes[port - base] = v; }
  };
  Machine m{MachineConfig{}};
  MachineScope scope(m);
  auto* first = m.AddDevice(std::make_unique<Latch>(0x310));
  auto* second = m.AddDevice(std::make_unique<Latch>(0x311));
  m.MapPorts(0x310, 0x311, first);
  m.MapPorts(0x311, 0x312, second);
  pc::PortWrite16(0x310, 0xBEEF);
  EXPECT_EQ(first->bytes[0], 0xEF);
  EXPECT_EQ(second->bytes[0], 0xBE);
  EXPECT_EQ(pc::PortRead16(0x310), 0xBEEF);
  EXPECT_EQ(m.FindDevice<Latch>(), first);
}

TEST(Clock, EveryPortAccessLetsTimeGoOn) {
  Machine m{MachineConfig{}};
  MachineScope scope(m);
  const platform::Tick t0 = m.Now();
  for (int i = 0; i < 100; ++i) pc::PortRead8(0x3C9);
  EXPECT_EQ(m.Now() - t0, 100u);
  pc::DelayMs(1000);
  EXPECT_NEAR(static_cast<double>(m.Now() - t0), platform::kPitHz + 100.0, 2.0);
}

// A card that, when told to, raises its line a fixed time later.
struct DelayedIrq : platform::Device {
  platform::Machine& machine;
  platform::Tick due = platform::kNever;
  std::vector<platform::Tick> seen;
  explicit DelayedIrq(platform::Machine& m) : machine(m) {}
  void Write8(uint16_t, uint8_t value) override { due = machine.Now() + value * 100; }
  platform::Tick NextEventTick() const override { return due; }
  void AdvanceTo(platform::Tick now) override {
    if (now >= due) {
      seen.push_back(now);
      due = platform::kNever;
      machine.RaiseIrq(5);
    }
  }
};
platform::Tick g_irqAt = 0;

TEST(Clock, DeviceEventsArriveOnTimeHoweverTheClockIsDriven) {
  for (bool polling : {true, false}) {
    Machine m{MachineConfig{}};
    MachineScope scope(m);
    auto* card = m.AddDevice(std::make_unique<DelayedIrq>(m));
    m.MapPorts(0x2F0, 0x2F0, card);
    pc::SetVector(0x0D, [] {
      g_irqAt = platform::CurrentMachine().Now();
      pc::PortWrite8(0x20, 0x20);
    });
    pc::PortWrite8(0x21, 0x00);
    g_irqAt = 0;
    pc::PortWrite8(0x2F0, 10);  // due 1000 ticks after the write
    const platform::Tick due = card->due;
    if (polling) {
      while (g_irqAt == 0 && m.Now() < due + 5000) pc::PortRead8(0x3DA);
    } else {
      m.AdvanceTo(due + 5000);
    }
    ASSERT_EQ(card->seen.size(), 1u) << polling;
    EXPECT_EQ(card->seen[0], due) << polling;
    EXPECT_EQ(g_irqAt, due) << polling;
  }
}

TEST(Pit, DefaultRateIsEighteenPointTwoHertz) {
  Machine m{MachineConfig{}};
  MachineScope scope(m);
  EXPECT_EQ(m.pit().divisor(), 65536u);
  // The BIOS handler counts the time of day from IRQ 0.
  m.AdvanceTo(platform::TicksFromSeconds(10.0));
  EXPECT_EQ(pc::BiosTimeOfDay(), 182u);  // 10 s x 18.2065 Hz
}

int g_ticks = 0;
void CountTick() {
  ++g_ticks;
  pc::PortWrite8(0x20, 0x20);
}

TEST(Pit, ProgrammedDivisorSetsTheInterruptRate) {
  struct Case {
    uint8_t control;
    uint16_t divisor;
    uint32_t effective;
  };
  const Case cases[] = {{0x36, 1193, 1193}, {0x34, 11932, 11932}, {0x36, 0, 65536}};
  for (const Case& c : cases) {
    Machine m{MachineConfig{}};
    MachineScope scope(m);
    g_ticks = 0;
    pc::SetVector(8, CountTick);
    pc::PortWrite8(0x43, c.control);
    pc::PortWrite8(0x40, c.divisor & 0xFF);
    pc::PortWrite8(0x40, c.divisor >> 8);
    EXPECT_EQ(m.pit().divisor(), c.effective);
    const platform::Tick start = m.Now();
    m.AdvanceTo(start + platform::kPitHz);  // one second
    const double expected = static_cast<double>(platform::kPitHz) / c.effective;
    EXPECT_NEAR(g_ticks, expected, 1.0) << "divisor " << c.divisor;
  }
}

TEST(Pit, LatchedCountGoesDown) {
  Machine m{MachineConfig{}};
  MachineScope scope(m);
  pc::PortWrite8(0x43, 0x34);  // mode 2, lo/hi
  pc::PortWrite8(0x40, 0x00);
  pc::PortWrite8(0x40, 0x10);  // 4096
  m.AdvanceBy(1000);
  pc::PortWrite8(0x43, 0x00);  // latch
  const uint16_t count = pc::PortRead8(0x40) | pc::PortRead8(0x40) << 8;
  EXPECT_LT(count, 4096 - 1000 + 1);
  EXPECT_GT(count, 4096 - 1010);
}

TEST(Random, SeedGivesTheSameSequenceAndStaysInRange) {
  MachineConfig cfg;
  cfg.seed = 1234;
  std::vector<uint32_t> first, second;
  for (auto* out : {&first, &second}) {
    Machine m{cfg};
    MachineScope scope(m);
    pc::RandomizeFromClock();
    for (int i = 0; i < 50; ++i) out->push_back(pc::Random(640));
  }
  EXPECT_EQ(first, second);
  for (uint32_t v : first) EXPECT_LT(v, 640u);
  Machine m{cfg};
  MachineScope scope(m);
  EXPECT_EQ(pc::Random(0), 0u);
  EXPECT_EQ(pc::Random(1), 0u);
}

TEST(Random, EveryValueIsReachedEvenly) {
  Machine m{MachineConfig{}};
  MachineScope scope(m);
  pc::RandomizeFromClock();
  int counts[6] = {};
  for (int i = 0; i < 6000; ++i) ++counts[pc::Random(6)];
  for (int c : counts) EXPECT_NEAR(c, 1000, 150);
}

TEST(Multiplex, WindowsQueryReturnsTheConfiguredAl) {
  MachineConfig cfg;
  EXPECT_EQ(Machine{cfg}.config().windowsAl, 0);
  cfg.windowsAl = 0x03;
  Machine m{cfg};
  MachineScope scope(m);
  EXPECT_EQ(pc::WindowsEnhancedModeCheck(), 0x03);
}

}  // namespace
