// The window's pace keys on SDL's dummy drivers: Alt+Pause stands the machine still and sets it
// going again where it stopped; Alt+F12 held runs it about eight times faster. The program sees
// neither key. A busy-wait that polls only empty ports (a probe for an absent card) does not
// wait for the machine's passes. Wide bounds: a loaded host may be slow, but not by a factor of
// two.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/hosts/host.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "tests/platform/window_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

void WaitRetraces(int count) {
  for (int i = 0; i < count; ++i) WaitRetrace();
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void PushAltKey(SDL_Scancode code) {
  PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
  PushKey(code, true, KMOD_LALT);
  PushKey(code, false, KMOD_LALT);
  PushKey(SDL_SCANCODE_LALT, false, KMOD_NONE);
}

std::string Title() {
  SDL_Window* window = SDL_GetWindowFromID(1);
  return window != nullptr ? SDL_GetWindowTitle(window) : "";
}

const char* kArgs[] = {"quillbox", "--sb-card", "none", "--gus-card", "none"};
const std::string kPausedTitle = "Quillbox - paused (Alt+Pause resumes)";

struct PauseRun {
  double pausedWall = 0;     // wall seconds of 35 frames around a one-second pause
  uint32_t pausedTicks = 0;  // BIOS ticks over those frames
  double afterWall = 0;      // 35 frames after the resume
  uint32_t afterTicks = 0;
  std::string titlePaused, titleAfter;
  bool keyTaken = false;      // a key typed while paused reached the program
  bool pauseKeySeen = false;  // the pace key itself did
};
PauseRun g_pause;

void PauseProgram() {
  WaitRetraces(5);
  while (pc::BiosKeyWaiting()) pc::BiosReadKey();
  // Paused: a key typed in the pause is not the machine's; a second Alt+Pause resumes.
  std::thread resumer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    PushKey(SDL_SCANCODE_A, true, KMOD_NONE);
    PushKey(SDL_SCANCODE_A, false, KMOD_NONE);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    PushAltKey(SDL_SCANCODE_PAUSE);
  });
  PushAltKey(SDL_SCANCODE_PAUSE);
  const auto start = Clock::now();
  const uint32_t before = pc::BiosTimeOfDay();
  // The pause takes hold at the window's next service. Its title is read here, on the thread
  // that sets it (SDL's window title is no thread's to share).
  for (int pass = 0; pass < 100 && g_pause.titlePaused != kPausedTitle; ++pass) {
    pc::Idle();
    g_pause.titlePaused = Title();
  }
  WaitRetraces(35);
  g_pause.pausedWall = SecondsSince(start);
  g_pause.pausedTicks = pc::BiosTimeOfDay() - before;
  resumer.join();
  g_pause.titleAfter = Title();
  g_pause.pauseKeySeen = pc::BiosKeyWaiting();
  const auto after = Clock::now();
  const uint32_t afterTicks = pc::BiosTimeOfDay();
  WaitRetraces(35);
  g_pause.afterWall = SecondsSince(after);
  g_pause.afterTicks = pc::BiosTimeOfDay() - afterTicks;
  g_pause.keyTaken = pc::BiosKeyWaiting();
}

TEST(WindowPace, AltPauseStandsTheMachineStillAndResumesWhereItStopped) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(platform::RunHost(5, const_cast<char**>(kArgs), PauseProgram), 0);
  EXPECT_EQ(g_pause.titlePaused, kPausedTitle);
  EXPECT_EQ(g_pause.titleAfter, "Quillbox");
  // Half a second of the machine's frames took the second of the pause besides.
  EXPECT_GT(g_pause.pausedWall, 1.2);
  // Its clock went on from where it stood: no catch-up of the paused second (27 ticks).
  EXPECT_LE(g_pause.pausedTicks, 13u);
  EXPECT_GT(g_pause.afterWall, 0.4);
  EXPECT_LE(g_pause.afterTicks, 13u);
  EXPECT_FALSE(g_pause.pauseKeySeen);
  EXPECT_FALSE(g_pause.keyTaken);
}

struct FastRun {
  double fastWall = 0;   // 280 frames, four seconds of the machine's time, with Alt+F12 held
  double delayWall = 0;  // a delay of 800 ms meanwhile
  double afterWall = 0;  // 35 frames after the release
  uint32_t afterTicks = 0;
  std::string titleFast, titleAfter;
  bool keySeen = false;
};
FastRun g_fast;

void FastProgram() {
  WaitRetraces(5);
  PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
  PushKey(SDL_SCANCODE_F12, true, KMOD_LALT);
  WaitRetraces(2);
  const auto start = Clock::now();
  WaitRetraces(280);
  g_fast.fastWall = SecondsSince(start);
  // The key repeats as it is held, Alt let go first: still the window's.
  PushKey(SDL_SCANCODE_LALT, false, KMOD_NONE);
  PushKey(SDL_SCANCODE_F12, true, KMOD_NONE, true);
  const auto delayStart = Clock::now();
  pc::DelayMs(800);
  g_fast.delayWall = SecondsSince(delayStart);
  g_fast.titleFast = Title();
  PushKey(SDL_SCANCODE_F12, false, KMOD_NONE);
  WaitRetraces(2);
  g_fast.titleAfter = Title();
  const auto after = Clock::now();
  const uint32_t afterTicks = pc::BiosTimeOfDay();
  WaitRetraces(35);
  g_fast.afterWall = SecondsSince(after);
  g_fast.afterTicks = pc::BiosTimeOfDay() - afterTicks;
  g_fast.keySeen = pc::BiosKeyWaiting();
}

TEST(WindowPace, AltF12HeldRunsTheMachineFastAndItsReleaseGivesBackRealTime) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(platform::RunHost(5, const_cast<char**>(kArgs), FastProgram), 0);
  EXPECT_EQ(g_fast.titleFast, "Quillbox - fast (8x while Alt+F12 is held)");
  EXPECT_EQ(g_fast.titleAfter, "Quillbox");
  // Eight times four seconds is half a second: more than twice as fast, at most about eight.
  EXPECT_LT(g_fast.fastWall, 2.0);
  EXPECT_GT(g_fast.fastWall, 0.35);
  EXPECT_LT(g_fast.delayWall, 0.4);
  // Released: real time again, from where the machine stood.
  EXPECT_GT(g_fast.afterWall, 0.4);
  EXPECT_LE(g_fast.afterTicks, 13u);
  EXPECT_FALSE(g_fast.keySeen);
}

struct PollRun {
  bool emptyPortEmpty = false;
  double emptyPolls = 0;   // wall seconds of 300 polls of an empty port
  double devicePolls = 0;  // and of a device's port
};
PollRun g_poll;

double PollSeconds(uint16_t port) {
  const auto start = Clock::now();
  for (int poll = 0; poll < 300; ++poll) {
    (void)pc::PortRead8(port);
    pc::Idle();
  }
  return SecondsSince(start);
}

void PollProgram() {
  g_poll.emptyPortEmpty = !platform::CurrentMachine().PortMapped(0x2A6);
  g_poll.emptyPolls = PollSeconds(0x2A6);
  g_poll.devicePolls = PollSeconds(0x21);  // the interrupt controller's mask
}

TEST(WindowPace, PollsOfAnEmptyPortGoOnAtOnceAndADevicesWaitForTheMachine) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(platform::RunHost(5, const_cast<char**>(kArgs), PollProgram), 0);
  ASSERT_TRUE(g_poll.emptyPortEmpty);
  // A pass comes at most every 2 ms: 300 polls of a device take at least 0.6 s.
  EXPECT_LT(g_poll.emptyPolls, 0.3);
  EXPECT_GT(g_poll.devicePolls, 0.3);
}

}  // namespace
