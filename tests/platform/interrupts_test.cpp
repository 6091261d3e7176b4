// Interrupt delivery: the PIC's masks and priorities, end of interrupt, InterruptsOff, and no
// handler ever running inside another.
#include <gtest/gtest.h>

#include <string>

#include "platform/devices/pic.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace {

using platform::Machine;
using platform::MachineConfig;
using platform::MachineScope;

std::string g_log;
bool g_nested = false;
bool g_inside = false;

template <char Name, uint8_t Line>
void Handler() {
  if (g_inside) g_nested = true;
  g_inside = true;
  g_log.push_back(Name);
  if (Line >= 8) pc::PortWrite8(0xA0, 0x20);
  pc::PortWrite8(0x20, 0x20);
  g_inside = false;
}

class Interrupts : public ::testing::Test {
 protected:
  Interrupts() : scope_(m_) {
    g_log.clear();
    g_nested = false;
    pc::PortWrite8(0x21, 0x00);  // every master line open
    pc::PortWrite8(0xA1, 0x00);
    pc::SetVector(0x08, nullptr);  // keep the timer out of the way
    pc::PortWrite8(0x21, 0x01);
    pc::SetVector(0x0B, Handler<'3', 3>);
    pc::SetVector(0x0D, Handler<'5', 5>);
    pc::SetVector(0x0F, Handler<'7', 7>);
    pc::SetVector(0x71, Handler<'9', 9>);
  }
  Machine m_{MachineConfig{}};
  MachineScope scope_;
};

TEST_F(Interrupts, PendingLinesAreDeliveredInPriorityOrder) {
  {
    pc::InterruptsOff off;
    m_.RaiseIrq(7);
    m_.RaiseIrq(5);
    m_.RaiseIrq(9);  // on the slave, between lines 1 and 3
    m_.RaiseIrq(3);
    m_.AdvanceBy(100);
    EXPECT_EQ(g_log, "");
  }
  EXPECT_EQ(g_log, "9357");
  EXPECT_FALSE(g_nested);
}

TEST_F(Interrupts, MaskedLineWaitsUntilUnmasked) {
  pc::PortWrite8(0x21, 0x21);  // mask 5 (and the timer)
  m_.RaiseIrq(5);
  m_.AdvanceBy(100);
  EXPECT_EQ(g_log, "");
  EXPECT_TRUE(m_.pic().requested() & (1 << 5));
  pc::PortWrite8(0x21, 0x01);
  EXPECT_EQ(g_log, "5");
}

TEST_F(Interrupts, SlaveLinesNeedTheCascadeOpen) {
  pc::PortWrite8(0x21, 0x05);
  m_.RaiseIrq(9);
  m_.AdvanceBy(10);
  EXPECT_EQ(g_log, "");
  pc::PortWrite8(0x21, 0x01);
  EXPECT_EQ(g_log, "9");
}

TEST_F(Interrupts, MissingEndOfInterruptBlocksLowerLines) {
  pc::SetVector(0x0B, [] { g_log.push_back('x'); });  // forgets the EOI
  m_.RaiseIrq(3);
  m_.AdvanceBy(10);
  m_.RaiseIrq(5);
  m_.AdvanceBy(10);
  EXPECT_EQ(g_log, "x");
  pc::PortWrite8(0x20, 0x20);
  EXPECT_EQ(g_log, "x5");
}

void RaisesAnother() {
  g_log.push_back('a');
  platform::CurrentMachine().RaiseIrq(3);  // higher priority, yet it waits for this one to end
  for (int i = 0; i < 10; ++i) pc::PortRead8(0x3DA);
  g_log.push_back('b');
  pc::PortWrite8(0x20, 0x20);
}

TEST_F(Interrupts, RequestDuringHandlerRunsAfterItReturns) {
  pc::SetVector(0x0D, RaisesAnother);
  m_.RaiseIrq(5);
  m_.AdvanceBy(1);
  EXPECT_EQ(g_log, "ab3");
  EXPECT_FALSE(g_nested);
}

TEST_F(Interrupts, InterruptsOffNestsAndDefersTheTimer) {
  static int ticks = 0;
  ticks = 0;
  pc::SetVector(0x08, [] {
    ++ticks;
    pc::PortWrite8(0x20, 0x20);
  });
  pc::PortWrite8(0x21, 0x00);
  {
    pc::InterruptsOff outer;
    {
      pc::InterruptsOff inner;
      m_.AdvanceBy(70000);  // past the first timer period
    }
    m_.AdvanceBy(10);
    EXPECT_EQ(ticks, 0);
  }
  EXPECT_EQ(ticks, 1);  // an edge is one request, however long it waited
}

TEST_F(Interrupts, UnclaimedLineIsEndedByTheMachine) {
  pc::SetVector(0x0D, nullptr);
  m_.RaiseIrq(5);
  m_.AdvanceBy(1);
  EXPECT_EQ(m_.pic().inService(), 0);
  m_.RaiseIrq(7);
  m_.AdvanceBy(1);
  EXPECT_EQ(g_log, "7");
}

TEST(InterruptVectors, TimerVectorStartsWithTheBiosHandlerAndChains) {
  Machine m{MachineConfig{}};
  MachineScope scope(m);
  pc::InterruptHandler bios = pc::GetVector(8);
  ASSERT_NE(bios, nullptr);
  EXPECT_EQ(pc::GetVector(0x70), nullptr);
  pc::CallHandler(bios);  // chaining to it counts the time of day
  EXPECT_EQ(pc::BiosTimeOfDay(), 1u);
  pc::CallHandler(nullptr);
}

}  // namespace

namespace {

class BusInterrupts : public ::testing::Test {
 protected:
  BusInterrupts() : scope_(m_) {
    g_log.clear();
    pc::SetVector(0x08, nullptr);
    pc::SetVector(0x0A, Handler<'2', 2>);
    pc::SetVector(0x0D, Handler<'5', 5>);
  }
  Machine m_{MachineConfig{}};
  MachineScope scope_;
};

TEST_F(BusInterrupts, TheBussIrq2ReachesItsVectorThroughTheSecondController) {
  m_.RaiseIrq(2);
  m_.AdvanceBy(10);
  EXPECT_EQ(g_log, "2");
  m_.RaiseIrq(2);  // both controllers were ended: it comes again
  m_.AdvanceBy(10);
  EXPECT_EQ(g_log, "22");
}

TEST_F(BusInterrupts, ALineIsTakenTheMomentItIsUnmasked) {
  pc::PortWrite8(0x21, 0xFF);
  m_.RaiseIrq(5);
  m_.AdvanceBy(10);
  EXPECT_EQ(g_log, "");
  pc::PortWrite8(0x21, 0xDF);
  EXPECT_EQ(g_log, "5") << "before the clock moves on";
}

}  // namespace
