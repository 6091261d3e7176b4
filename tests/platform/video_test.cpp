// The display adapter and the DAC as the screen layer uses them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/devices/dac.h"
#include "platform/devices/video.h"
#include "platform/hosts/recordings.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/support/frame_renderer.h"

namespace {

using platform::Machine;
using platform::MachineConfig;
using platform::MachineScope;

class Display : public ::testing::Test {
 protected:
  Display() : scope_(m_) {}
  Machine m_{MachineConfig{}};
  MachineScope scope_;
};

TEST_F(Display, WindowShowsTheSelectedBankAndCallsAreCounted) {
  pc::VesaSetMode(0x100);
  const uint64_t before = m_.video().windowCalls();
  for (uint16_t bank = 0; bank < 6; ++bank) {
    pc::VesaSetWindow(bank);
    pc::VideoWindow()[0x1234] = static_cast<uint8_t>(0x40 + bank);
  }
  EXPECT_EQ(m_.video().windowCalls() - before, 6u);
  EXPECT_EQ(m_.video().bank(), 5);
  for (uint32_t bank = 0; bank < 6; ++bank)
    EXPECT_EQ(m_.video().memory()[bank * 65536 + 0x1234], 0x40 + bank);
  pc::VesaSetWindow(3);
  pc::VesaSetWindow(3);  // the same bank again still counts
  EXPECT_EQ(m_.video().windowCalls() - before, 8u);
  pc::VesaSetWindow(6);  // no such bank: counted, window unchanged
  EXPECT_EQ(m_.video().bank(), 3);
  EXPECT_EQ(m_.video().windowCalls() - before, 9u);
}

TEST_F(Display, ModeSetClearsMemoryLoadsTheDefaultPaletteAndResetsTheWindow) {
  pc::VesaSetMode(0x100);
  pc::VesaSetWindow(4);
  pc::VideoWindow()[7] = 99;
  pc::PortWrite8(0x3C8, 1);
  pc::PortWrite8(0x3C9, 5);
  pc::VesaSetMode(0x100);
  EXPECT_EQ(m_.video().mode(), platform::VideoMode::kGraphics);
  EXPECT_EQ(m_.video().bank(), 0);
  EXPECT_EQ(m_.video().memory()[4 * 65536 + 7], 0);
  EXPECT_EQ(m_.dac().table(), platform::DefaultVgaPalette());
  // The 16 text colours, then the grey ramp.
  EXPECT_EQ(m_.dac().component(1, 2), 0x2A);
  EXPECT_EQ(m_.dac().component(6, 1), 0x15);  // brown
  EXPECT_EQ(m_.dac().component(15, 0), 0x3F);
  EXPECT_EQ(m_.dac().component(31, 0), 0x3F);
  EXPECT_EQ(m_.dac().component(40, 0), 0x3F);  // the first ring reaches red at entry 40
  EXPECT_EQ(m_.dac().component(255, 0), 0);
}

TEST_F(Display, DacIndexesAutoIncrementOverComponentsAndEntries) {
  pc::PortWrite8(0x3C8, 0);
  for (int i = 0; i < 600; ++i) pc::PortWrite8(0x3C9, static_cast<uint8_t>(i));
  EXPECT_EQ(m_.dac().component(199, 2), 599 & 0x3F);
  pc::PortWrite8(0x3C8, 248);
  pc::PortWrite8(0x3C9, 255);
  pc::PortWrite8(0x3C9, 64);
  pc::PortWrite8(0x3C9, 63);
  pc::PortWrite8(0x3C7, 248);
  EXPECT_EQ(pc::PortRead8(0x3C9), 63);  // six bits: 255 reads back as 63
  EXPECT_EQ(pc::PortRead8(0x3C9), 0);
  EXPECT_EQ(pc::PortRead8(0x3C9), 63);
  pc::PortWrite8(0x3C7, 10);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pc::PortRead8(0x3C9), (30 + i) & 0x3F);
  EXPECT_EQ(pc::PortRead8(0x3C9), 33);  // and on into entry 11
  // Writing past entry 255 wraps round to entry 0.
  pc::PortWrite8(0x3C8, 255);
  for (int i = 0; i < 4; ++i) pc::PortWrite8(0x3C9, 7);
  EXPECT_EQ(m_.dac().component(0, 0), 7);
}

TEST_F(Display, RetraceBitIsSetAtTheStartOfEachFrameAtSeventyHertz) {
  // Count retrace starts the way the program waits for them.
  auto waitRetrace = [] {
    while (pc::PortRead8(0x3DA) & 8) {
    }
    while (!(pc::PortRead8(0x3DA) & 8)) {
    }
  };
  waitRetrace();
  const platform::Tick start = m_.Now();
  for (int i = 0; i < 70; ++i) waitRetrace();
  const double seconds = platform::SecondsFromTicks(m_.Now() - start);
  EXPECT_NEAR(seconds, 70 / 70.086, 0.0005);
  // The retrace lasts the blanking part of a frame.
  waitRetrace();
  const platform::Tick retraceStart = m_.Now();
  while (pc::PortRead8(0x3DA) & 8) {
  }
  EXPECT_NEAR(static_cast<double>(m_.Now() - retraceStart), platform::kFrameTicks * 49 / 449, 3);
}

// A wait on the retrace bit takes the machine straight to the bit's change, and everything on the
// way happens when it did while every read took its tick: the timer's interrupts (whose handler
// uses ports itself) and the ends of the waits come at the same times as in a machine whose port
// log records the retrace reads, which keeps them tick by tick.
TEST(RetraceWait, JumpsToTheEdgeWithTheTimesOfTickByTickReads) {
  struct Times {
    std::vector<platform::Tick> handler;
    std::vector<platform::Tick> waits;
  };
  static Times* times = nullptr;
  auto run = [](bool logRetrace) {
    platform::MachineConfig config;
    if (logRetrace) {
      config.ioLog = "/dev/null";
      config.ioLogPorts = {{0x3DA, 0x3DA}};
    }
    platform::Machine m{config};
    platform::Recordings log(m);
    platform::MachineScope scope(m);
    Times result;
    times = &result;
    pc::SetVector(0x08, [] {
      times->handler.push_back(platform::CurrentMachine().Now());
      pc::PortRead8(0x40);
      pc::PortWrite8(0x20, 0x20);
    });
    pc::PortWrite8(0x43, 0x36);  // 1193 ticks: about 1 kHz
    pc::PortWrite8(0x40, 0xA9);
    pc::PortWrite8(0x40, 0x04);
    pc::PortWrite8(0x21, 0xFE);
    for (int i = 0; i < 40; ++i) {
      while (pc::PortRead8(0x3DA) & 8) {
      }
      while (!(pc::PortRead8(0x3DA) & 8)) {
      }
      result.waits.push_back(m.Now());
      pc::PortWrite8(0x3C8, static_cast<uint8_t>(i));  // work between the waits
    }
    times = nullptr;
    return result;
  };
  const Times ticked = run(true);
  const Times jumped = run(false);
  ASSERT_GT(ticked.handler.size(), 500u);
  EXPECT_EQ(jumped.handler, ticked.handler);
  EXPECT_EQ(jumped.waits, ticked.waits);
}

TEST_F(Display, ConsoleWritesScrollsAndClears) {
  pc::BiosSetTextMode();
  pc::ConsoleWriteLine("first");
  for (int i = 0; i < 24; ++i) pc::ConsoleWriteLine("line");
  pc::ConsoleWrite("last");
  EXPECT_EQ(m_.video().textCell(0, 0) & 0xFF, 'l');  // "first" scrolled off
  EXPECT_EQ(m_.video().textCell(0, 24), 0x0700 | 'l');
  EXPECT_EQ(m_.video().cursorRow(), 24);
  EXPECT_EQ(m_.video().cursorColumn(), 4);
  EXPECT_NE(m_.consoleTranscript().find("first\r\n"), std::string::npos);
  pc::ConsoleClear();
  EXPECT_EQ(m_.video().textCell(0, 24), 0x0720);
  EXPECT_EQ(m_.video().cursorRow(), 0);
  // A line longer than 80 columns goes on in the next row.
  pc::ConsoleWrite(std::string(85, 'x'));
  EXPECT_EQ(m_.video().cursorRow(), 1);
  EXPECT_EQ(m_.video().cursorColumn(), 5);
}

TEST_F(Display, FrameUsesTheDacForGraphicsAndTheFontForText) {
  std::vector<uint32_t> frame(platform::kFramePixels);
  pc::VesaSetMode(0x100);
  m_.video().memory()[640 * 399 + 639] = 4;
  m_.video().memory()[256000] = 4;  // off-screen, not shown
  pc::PortWrite8(0x3C8, 4);
  pc::PortWrite8(0x3C9, 63);
  pc::PortWrite8(0x3C9, 32);
  pc::PortWrite8(0x3C9, 0);
  platform::RenderFrame(m_.video(), m_.dac(), 0, frame.data());
  EXPECT_EQ(frame[640 * 399 + 639], 0xFF8200u);
  EXPECT_EQ(frame[0], 0u);
  pc::BiosSetTextMode();
  pc::ConsoleWrite("H");
  platform::RenderFrame(m_.video(), m_.dac(), 0, frame.data());
  int lit = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 8; ++x) lit += frame[y * 640 + x] == 0xAAAAAAu;
  EXPECT_GT(lit, 20);  // the H in light grey
  // The cursor blinks under the next cell.
  EXPECT_EQ(frame[15 * 640 + 8], 0xAAAAAAu);
  platform::RenderFrame(m_.video(), m_.dac(), 8, frame.data());
  EXPECT_EQ(frame[15 * 640 + 8], 0u);
}

}  // namespace
