// The window backend on SDL's dummy drivers: host keys reach the BIOS as PC keystrokes, the
// clock follows the wall clock, and closing the window ends the program with code 0 after the
// exit chain.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/devices/video.h"
#include "platform/hosts/host.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "tests/platform/window_test_support.h"

namespace {

std::vector<uint16_t> g_keys;
bool g_exitRan = false;
uint32_t g_ticksAfterDelay = 0;
int g_retracesInHalfASecond = 0;
int g_echoCode = -2, g_falseCode = -2;
std::string g_echoRow;
bool g_fullscreen = false;
bool g_pointerShown = true;
int g_windowWidth = 0, g_windowHeight = 0, g_desktopWidth = 0, g_desktopHeight = 0;
int g_shrunkWidth = 0, g_shrunkHeight = 0;

void PushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  SDL_PushEvent(&e);
}

void CollectKeys(size_t count) {
  for (int frame = 0; frame < 200 && g_keys.size() < count; ++frame) {
    WaitRetrace();
    while (pc::BiosKeyWaiting()) g_keys.push_back(pc::BiosReadKey());
  }
}

void WindowProgram() {
  pc::SetExitProc([] { g_exitRan = true; });
  // A letter comes as text; Up as a key; the keypad's own text is not taken twice; Ctrl+C.
  PushKey(SDL_SCANCODE_A, true);
  PushText("a");
  PushKey(SDL_SCANCODE_A, false);
  PushKey(SDL_SCANCODE_UP, true);
  PushKey(SDL_SCANCODE_UP, false);
  PushKey(SDL_SCANCODE_KP_8, true, KMOD_NUM);
  PushText("8");
  PushKey(SDL_SCANCODE_KP_8, false, KMOD_NUM);
  PushKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
  PushKey(SDL_SCANCODE_C, true, KMOD_LCTRL);
  PushKey(SDL_SCANCODE_C, false, KMOD_LCTRL);
  PushKey(SDL_SCANCODE_LCTRL, false);
  // Alt+X is the command alone, though the host also sends its letter as text.
  PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
  PushKey(SDL_SCANCODE_X, true, KMOD_LALT);
  PushText("x");
  PushKey(SDL_SCANCODE_X, false, KMOD_LALT);
  PushKey(SDL_SCANCODE_LALT, false);
  PushKey(SDL_SCANCODE_E, true);
  PushText("\xC3\xA9");  // é from the host's layout
  PushKey(SDL_SCANCODE_E, false);
  // Space's own text is not typed twice; text without a key of its own (an input method, a
  // remapped key) still comes, as from the national key.
  PushKey(SDL_SCANCODE_SPACE, true);
  PushText(" ");
  PushKey(SDL_SCANCODE_SPACE, false);
  PushText("\xC3\xB1");  // ñ
  // Alt+Enter held down toggles the window once and types nothing.
  PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
  PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT, true);
  PushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  PushKey(SDL_SCANCODE_LALT, false);
  CollectKeys(8);
  WaitRetrace();
  if (SDL_Window* w = SDL_GetWindowFromID(1))
    g_fullscreen = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  g_pointerShown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
  // About a second of wall-clock time runs the BIOS timer about 18 times.
  const uint32_t before = pc::BiosTimeOfDay();
  pc::DelayMs(1000);
  g_ticksAfterDelay = pc::BiosTimeOfDay() - before;
  // Retrace waits follow the display's 70 Hz, never faster.
  const Uint64 start = SDL_GetTicks64();
  while (SDL_GetTicks64() - start < 500) {
    WaitRetrace();
    ++g_retracesInHalfASecond;
  }
  // A program of the DOS shell runs on a terminal shown as the text screen.
  pc::BiosSetTextMode();
  g_echoCode = pc::DosExec("/bin/echo", "hello from the shell");
  for (int col = 0; col < 20; ++col)
    g_echoRow.push_back(static_cast<char>(platform::CurrentMachine().video().textCell(col, 0)));
  g_falseCode = pc::DosExec("/bin/false", " ");
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  for (;;) WaitRetrace();
}

TEST(Window, KeysTimeAndClosingTheWindow) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const char* argv[] = {"quillbox", "--sb-card", "none", "--gus-card", "none"};
  EXPECT_EQ(platform::RunHost(5, const_cast<char**>(argv), WindowProgram), 0);
  EXPECT_TRUE(g_exitRan);
  // é keeps the scan code of the key that typed it, so a letter records it.
  EXPECT_EQ(g_keys, (std::vector<uint16_t>{0x1E61, 0x48E0, 0x4838, 0x2E03, 0x2D00, 0x1282, 0x3920,
                                           0x56A4}));
  EXPECT_TRUE(g_fullscreen);
  EXPECT_FALSE(g_pointerShown);  // no mouse pointer over the whole screen
  EXPECT_GE(g_ticksAfterDelay, 16u);
  EXPECT_LE(g_ticksAfterDelay, 21u);
  EXPECT_EQ(g_echoCode, 0);
  EXPECT_EQ(g_echoRow, "hello from the shell");
  EXPECT_EQ(g_falseCode, 1);
  EXPECT_GE(g_retracesInHalfASecond, 10);  // a loaded host may lose some
  EXPECT_LE(g_retracesInHalfASecond, 37);
}

void DelayProgram() {
  const uint32_t before = pc::BiosTimeOfDay();
  pc::DelayMs(500);
  g_ticksAfterDelay = pc::BiosTimeOfDay() - before;
}

TEST(Window, WithoutASoundDeviceTheClockFollowsTheWallClock) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const char* argv[] = {"quillbox"};
  EXPECT_EQ(platform::RunHost(1, const_cast<char**>(argv), DelayProgram), 0);
  EXPECT_GE(g_ticksAfterDelay, 7u);  // half a second: about nine BIOS timer ticks
  EXPECT_LE(g_ticksAfterDelay, 11u);
}

void ScreenshotProgram() {
  PushKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
  PushKey(SDL_SCANCODE_F5, true, KMOD_LCTRL);
  PushKey(SDL_SCANCODE_F5, true, KMOD_LCTRL, true);  // held: no second picture
  PushKey(SDL_SCANCODE_F5, false, KMOD_LCTRL);
  PushKey(SDL_SCANCODE_LCTRL, false);
  for (int frame = 0; frame < 3; ++frame) WaitRetrace();
  while (pc::BiosKeyWaiting()) g_keys.push_back(pc::BiosReadKey());
}

TEST(Window, CtrlF5SavesOnePictureUnderAFreeName) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("shots_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "quillbox-0001.png") << "an older picture";
  std::filesystem::current_path(folder);
  const char* argv[] = {"quillbox", "--sb-card", "none", "--gus-card", "none"};
  EXPECT_EQ(platform::RunHost(5, const_cast<char**>(argv), ScreenshotProgram), 0);
  std::ifstream older(folder / "quillbox-0001.png");
  std::string olderText;
  std::getline(older, olderText);
  EXPECT_EQ(olderText, "an older picture");
  std::ifstream png(folder / "quillbox-0002.png", std::ios::binary);
  char magic[4] = {};
  png.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_FALSE(std::filesystem::exists(folder / "quillbox-0003.png"));
  EXPECT_TRUE(g_keys.empty());  // the window's own key is not the program's
  std::filesystem::current_path(::testing::TempDir());
  std::filesystem::remove_all(folder);
}

void MeasureWindowProgram() {
  WaitRetrace();
  SDL_Window* window = SDL_GetWindowFromID(1);
  if (window != nullptr) {
    SDL_GetWindowSize(window, &g_windowWidth, &g_windowHeight);
    SDL_SetWindowSize(window, 300, 200);
    SDL_GetWindowSize(window, &g_shrunkWidth, &g_shrunkHeight);
  }
  SDL_Rect usable{};
  SDL_GetDisplayUsableBounds(0, &usable);
  g_desktopWidth = usable.w;
  g_desktopHeight = usable.h;
}

TEST(Window, SizeFitsTheDesktopAndNeverCutsThePicture) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const char* argv[] = {"quillbox", "--sb-card", "none", "--gus-card", "none", "--scale", "8"};
  EXPECT_EQ(platform::RunHost(7, const_cast<char**>(argv), MeasureWindowProgram), 0);
  ASSERT_GT(g_windowWidth, 0);
  // A whole multiple of 640 x 400 that fits on the desktop.
  EXPECT_EQ(g_windowWidth % 640, 0);
  EXPECT_EQ(g_windowHeight * 640, g_windowWidth * 400);
  EXPECT_LE(g_windowWidth, std::max(g_desktopWidth, 640));
  EXPECT_LE(g_windowHeight, std::max(g_desktopHeight, 400));
  // Made smaller by hand, the window still shows the whole picture.
  EXPECT_EQ(g_shrunkWidth, 640);
  EXPECT_EQ(g_shrunkHeight, 400);
}

}  // namespace

namespace {

int g_retracesSeen = 0;
int g_faultyTicks = 0;

void PaceProgram() {
  // Two seconds of retrace waits, each followed by a little work, as the star field does.
  for (int i = 0; i < 140; ++i) {
    WaitRetrace();
    ++g_retracesSeen;
  }
}

TEST(Window, RetraceWaitsRunAtTheMachinesFrameRateAndStatsSayIt) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const char* argv[] = {"quillbox", "--sb-card", "none", "--gus-card", "none", "--stats"};
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::RunHost(6, const_cast<char**>(argv), PaceProgram), 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_retracesSeen, 140);
  // 140 frames of 70.086 a second: two seconds; a loaded host may add some.
  EXPECT_GT(seconds, 1.9);
  EXPECT_LT(seconds, 3.5);
  const auto at = err.find("quillbox: stats: wall ");
  ASSERT_NE(at, std::string::npos) << err;
  double wall = 0, rate = 0;
  unsigned long long frames = 0, shown = 0, underruns = 0;
  ASSERT_EQ(std::sscanf(err.c_str() + at,
                        "quillbox: stats: wall %lf s, frames %llu (%lf/s), shown %llu, audio "
                        "underruns %llu",
                        &wall, &frames, &rate, &shown, &underruns),
            5)
      << err;
  EXPECT_NEAR(rate, 70.086, 3.0);
  EXPECT_GE(frames, 140u);
  EXPECT_GT(shown, 0u);
  EXPECT_LE(shown, frames);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

void FaultyTimerHandler() {
  ++g_faultyTicks;
  throw std::runtime_error("the handler broke");
}

void FaultProgram() {
  pc::SetVector(0x08, FaultyTimerHandler);
  pc::DelayMs(300);  // the timer comes about five times; the program goes on
}

TEST(Window, AFaultInInterruptContextIsReportedOnceWithTheHandlerThatRan) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const char* argv[] = {"quillbox", "--sb-card", "none", "--gus-card", "none"};
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::RunHost(5, const_cast<char**>(argv), FaultProgram), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_GE(g_faultyTicks, 1);
  const std::string line =
      "quillbox: fault in interrupt context, in the handler of IRQ 0 (vector 08h): the handler "
      "broke\n";
  const auto first = err.find(line);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("fault in interrupt context", first + line.size()), std::string::npos) << err;
}

}  // namespace

namespace {

std::vector<uint16_t> g_burst;

void KeyBurstProgram() {
  // Sixteen keys arrive between two frames, arrows, Enter and typed letters mixed, as a fast
  // typist or a key sender gives them: the BIOS buffer takes the first fifteen in their order.
  const SDL_Scancode keys[] = {
      SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN,   SDL_SCANCODE_DOWN,   SDL_SCANCODE_RETURN,
      SDL_SCANCODE_A,    SDL_SCANCODE_RETURN, SDL_SCANCODE_DOWN,   SDL_SCANCODE_B,
      SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN,   SDL_SCANCODE_RETURN, SDL_SCANCODE_UP,
      SDL_SCANCODE_C,    SDL_SCANCODE_LEFT,   SDL_SCANCODE_RIGHT,  SDL_SCANCODE_ESCAPE};
  for (SDL_Scancode k : keys) {
    PushKey(k, true);
    if (k == SDL_SCANCODE_A) PushText("a");
    if (k == SDL_SCANCODE_B) PushText("b");
    if (k == SDL_SCANCODE_C) PushText("c");
    PushKey(k, false);
  }
  for (int frame = 0; frame < 5; ++frame) WaitRetrace();
  while (pc::BiosKeyWaiting()) g_burst.push_back(pc::BiosReadKey());
}

TEST(Window, HostKeysReachTheBiosInTheirOrderUpToItsFifteen) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const char* argv[] = {"quillbox", "--sb-card", "none", "--gus-card", "none"};
  EXPECT_EQ(platform::RunHost(5, const_cast<char**>(argv), KeyBurstProgram), 0);
  EXPECT_EQ(g_burst,
            (std::vector<uint16_t>{0x50E0, 0x50E0, 0x50E0, 0x1C0D, 0x1E61, 0x1C0D, 0x50E0, 0x3062,
                                   0x50E0, 0x50E0, 0x1C0D, 0x48E0, 0x2E63, 0x4BE0, 0x4DE0}));
}

}  // namespace
