// The card inside the machine: its ports on the bus at the configured base, its block-end
// interrupt on the configured line through the PIC and the vector table, and no card at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/dma8237.h"
#include "platform/devices/sound_blaster.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace {

using platform::Machine;
using platform::MachineConfig;
using platform::MachineScope;
using platform::SbModel;

std::string g_lines;

template <char Name>
void CardHandler() {
  g_lines.push_back(Name);
  pc::PortRead8(0x22E);  // acknowledge the card
  pc::PortWrite8(0x20, 0x20);
}

MachineConfig Config(SbModel model, uint8_t irq) {
  MachineConfig config;
  config.headless = true;
  config.sbModel = model;
  config.sbIrq = irq;
  return config;
}

// A driver's start of one 1,200-byte block at time constant 211 from physical 23458h.
void StartBlock() {
  pc::PortWrite8(0x226, 1);
  pc::PortWrite8(0x226, 0);
  for (int i = 0; i < 10 && pc::PortRead8(0x22A) != 0xAA; ++i) pc::PortRead8(0x22E);
  pc::PortWrite8(0x0A, 0x05);
  pc::PortWrite8(0x0C, 0);
  pc::PortWrite8(0x0B, 0x49);
  pc::PortWrite8(0x02, 0x58);
  pc::PortWrite8(0x02, 0x34);
  pc::PortWrite8(0x03, 0xAF);
  pc::PortWrite8(0x03, 0x04);
  pc::PortWrite8(0x83, 0x02);
  for (uint8_t b : {0x40, 211, 0x14, 0xAF, 0x04}) pc::PortWrite8(0x22C, b);
  pc::PortWrite8(0x0A, 0x01);
}

class SbInMachine : public ::testing::Test {
 protected:
  void Open(Machine& m, uint8_t mask) {
    g_lines.clear();
    pc::SetVector(0x0A, CardHandler<'2'>);
    pc::SetVector(0x0B, CardHandler<'3'>);
    pc::SetVector(0x0D, CardHandler<'5'>);
    pc::SetVector(0x0F, CardHandler<'7'>);
    pc::PortWrite8(0x21, mask);
    (void)m;
  }
};

TEST_F(SbInMachine, BlockEndArrivesOnlyOnTheConfiguredLine) {
  // Line 2 is the cascade input of this machine's interrupt controllers: the card raises it
  // (shown on the bench), and its delivery to vector 0Ah is the controllers' business.
  const std::pair<uint8_t, char> lines[] = {{3, '3'}, {5, '5'}, {7, '7'}};
  for (auto [line, name] : lines) {
    Machine m(Config(SbModel::kSb16, line));
    MachineScope scope(m);
    Open(m, 0x01);  // every line but the timer's open
    const platform::Tick start = m.Now();
    StartBlock();
    m.AdvanceTo(start + platform::TicksFromSeconds(0.0539));
    EXPECT_EQ(g_lines, "") << int(line);
    m.AdvanceTo(start + platform::TicksFromSeconds(0.0545));
    EXPECT_EQ(g_lines, std::string(1, name));
    m.AdvanceTo(start + platform::TicksFromSeconds(0.3));
    EXPECT_EQ(g_lines, std::string(1, name));
  }
}

TEST_F(SbInMachine, MaskedLineDeliversNothing) {
  Machine m(Config(SbModel::kSb16, 5));
  MachineScope scope(m);
  Open(m, 0x21);  // line 5 masked
  StartBlock();
  m.AdvanceBy(platform::TicksFromSeconds(0.2));
  EXPECT_EQ(g_lines, "");
}

TEST_F(SbInMachine, CardAnswersAtItsBasePort) {
  MachineConfig config = Config(SbModel::kSbPro, 5);
  config.sbPort = 0x240;
  config.gusModel = platform::GusModel::kNone;
  Machine m(config);
  MachineScope scope(m);
  pc::PortWrite8(0x246, 1);
  pc::PortWrite8(0x246, 0);
  bool answered = false;
  for (int i = 0; i < 10 && !answered; ++i) {
    pc::PortRead8(0x24E);
    answered = pc::PortRead8(0x24A) == 0xAA;
  }
  EXPECT_TRUE(answered);
  ASSERT_NE(m.FindDevice<platform::SoundBlaster>(), nullptr);
  EXPECT_EQ(m.FindDevice<platform::SoundBlaster>()->model(), SbModel::kSbPro);
}

TEST_F(SbInMachine, OutputReachesTheMachinesMixer) {
  MachineConfig config = Config(SbModel::kSb16, 5);
  config.gusModel = platform::GusModel::kNone;
  Machine m(config);
  MachineScope scope(m);
  // A square wave of C0h and 40h: a standing level alone would be taken out where the card
  // enters the mix.
  for (size_t i = 0; i < 1200; ++i) m.conventionalMemory()[0x23458 + i] = (i / 8) % 2 ? 0xC0 : 0x40;
  StartBlock();
  m.AdvanceBy(platform::TicksFromSeconds(0.2));
  m.FindDevice<platform::SoundBlaster>()->FlushOutput();
  std::vector<int16_t> out(2 * 4410);
  const size_t got = m.audio().Pull(out.data(), 4410);
  ASSERT_GT(got, 2000u);
  int loudest = 0;
  for (size_t i = 0; i < 2 * got; ++i) loudest = std::max(loudest, std::abs(int(out[i])));
  EXPECT_GT(loudest, 300) << "a square wave at the 16's reset volume";
}

TEST_F(SbInMachine, AbsentCardReadsFFAndTheControllerIsStillThere) {
  Machine m(Config(SbModel::kNone, 5));
  MachineScope scope(m);
  pc::PortWrite8(0x226, 1);
  pc::PortWrite8(0x226, 0);
  pc::PortWrite8(0x22C, 0xE1);
  m.AdvanceBy(1000);
  for (uint16_t port = 0x220; port <= 0x22F; ++port) EXPECT_EQ(pc::PortRead8(port), 0xFF) << port;
  EXPECT_EQ(m.FindDevice<platform::SoundBlaster>(), nullptr);
  pc::PortWrite8(0x83, 0x07);
  EXPECT_EQ(pc::PortRead8(0x83), 0x07);
}

}  // namespace
