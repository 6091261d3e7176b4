// The real window under an X server of the test's own: a letter replays at the machine's pace
// (the pace read from --stats), fullscreen under a real window manager fills the screen at the
// largest whole scale, centred, and gives the window back as it was; the sound has no gap from its
// first second; what the window's keys change is kept in the settings file. Skipped, with the
// reason, where no Xvfb can start.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/xvfb_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The real window's system libraries (D-Bus, the GL driver probed and unloaded) keep memory to
// the end; under the sanitizers their leak report would hide what these runs check.
const std::vector<std::string> kWindowEnv = {"SDL_AUDIODRIVER=dummy",
                                             "ASAN_OPTIONS=detect_leaks=0"};

class WindowUnderX : public ProgramRunTest {
 protected:
  WindowUnderX() : ProgramRunTest("window_x") {}

  std::vector<std::string> Program(std::vector<std::string> options) const {
    std::vector<std::string> args = {std::string(QUILLBOX_BINARY_DIR) + "/quillbox", "--drive-c",
                                     drive_.string(), "--seed", "7"};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }
  std::string Log() const {
    std::ifstream in(work_ / "window.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Lit pixels (not black) among these.
  static int Lit(const std::vector<uint32_t>& pixels) {
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(),
                                          [](uint32_t p) { return (p & 0xF0F0F0) != 0; }));
  }
};

TEST_F(WindowUnderX, ALetterReplaysAtFourteenKeysASecondAndFramesAtSeventyASecond) {
  XvfbSession x;
  if (!x.Start(1024, 768, false)) GTEST_SKIP() << x.why();
  std::filesystem::copy_file(std::filesystem::path(QUILLBOX_BINARY_DIR) / "Datamod.QBX",
                             drive_ / "Datamod.QBX");
  // 100 cursor moves: the page draws nothing where the end message comes.
  constexpr int kKeys = 100;
  std::vector<uint8_t> letter;
  for (int i = 0; i < kKeys; ++i) letter.insert(letter.end(), {77, 0});
  WriteDriveFile("A.TXT", letter);
  const pid_t pid =
      x.Launch(Program({"--scale", "1", "--stats"}), (work_ / "window.log").string(), kWindowEnv);
  const unsigned long window = x.WaitForWindow("Quillbox", milliseconds(10000));
  ASSERT_NE(window, 0u) << Log();
  // Sound Blaster, the menu, "Read a letter", the first file: A.TXT.
  ASSERT_TRUE(x.Keys(window, {"s"}));
  std::this_thread::sleep_for(milliseconds(500));
  ASSERT_TRUE(x.Keys(window, {"space"}));
  std::this_thread::sleep_for(milliseconds(2500));
  ASSERT_TRUE(x.Keys(window, {"Down", "Return"}));
  std::this_thread::sleep_for(milliseconds(1500));
  ASSERT_TRUE(x.Keys(window, {"Return"}));
  const auto start = Clock::now();
  // The end message, at row 7 from column 24, where nothing else is drawn during the replay.
  double seconds = 0;
  while (seconds < 20) {
    std::this_thread::sleep_for(milliseconds(20));
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (Lit(x.Pixels(window, 24 * 8, 7 * 16, 11 * 8, 16)) > 80) break;
  }
  ::kill(pid, SIGTERM);
  EXPECT_EQ(XvfbSession::Finish(pid, milliseconds(10000)), 0) << Log();
  const std::string log = Log();
  // The replay takes 500 frames, about 7.1 s; a loaded host may lose a little.
  const double keysPerSecond = kKeys / seconds;
  EXPECT_GT(keysPerSecond, 14.017 * 0.90) << seconds << " s\n" << log;
  EXPECT_LT(keysPerSecond, 14.017 * 1.05) << seconds << " s\n" << log;
  const auto at = log.find("quillbox: stats: wall ");
  ASSERT_NE(at, std::string::npos) << log;
  double wall = 0, rate = 0;
  unsigned long long frames = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "quillbox: stats: wall %lf s, frames %llu (%lf/s)", &wall,
                        &frames, &rate),
            3)
      << log;
  EXPECT_NEAR(rate, 70.086, 70.086 * 0.03) << log;
  EXPECT_GT(wall, seconds);
}

TEST_F(WindowUnderX, TheSoundPlaysWithoutAGapFromTheFirstSecond) {
  XvfbSession x;
  if (!x.Start(1024, 768, false)) GTEST_SKIP() << x.why();
  std::filesystem::copy_file(std::filesystem::path(QUILLBOX_BINARY_DIR) / "Datamod.QBX",
                             drive_ / "Datamod.QBX");
  // SDL's disk driver plays at its own pace, a little off the nominal rate, which the window
  // must learn while it plays: a few start-ups, each with the song's first seconds.
  for (int run = 0; run < 3; ++run) {
    const std::string log = (work_ / ("sound" + std::to_string(run) + ".log")).string();
    const pid_t pid =
        x.Launch(Program({"--scale", "1", "--stats"}), log,
                 {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (work_ / "sound.raw").string(),
                  "ASAN_OPTIONS=detect_leaks=0"});
    const unsigned long window = x.WaitForWindow("Quillbox", milliseconds(10000));
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(x.Keys(window, {"s"}));
    std::this_thread::sleep_for(milliseconds(500));
    ASSERT_TRUE(x.Keys(window, {"space"}));
    std::this_thread::sleep_for(milliseconds(3500));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(XvfbSession::Finish(pid, milliseconds(10000)), 0);
    std::ifstream in(log);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const auto at = text.find("audio underruns ");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(std::stoul(text.substr(at + 16)), 0u) << "start-up " << run << ": " << text;
  }
}

TEST_F(WindowUnderX, FullscreenFillsTheScreenAtTheLargestWholeScaleAndComesBack) {
  XvfbSession x;
  if (!x.Start(1280, 1024, true)) GTEST_SKIP() << x.why();
  const pid_t pid =
      x.Launch(Program({"--scale", "1"}), (work_ / "window.log").string(), kWindowEnv);
  unsigned long window = x.WaitForWindow("Quillbox", milliseconds(10000));
  ASSERT_NE(window, 0u) << Log();
  int width = 0, height = 0;
  ASSERT_TRUE(x.WindowSize(window, width, height));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 400);
  auto sizeBecomes = [&](int w, int h) {
    for (int i = 0; i < 100; ++i) {
      if (x.WindowSize(window, width, height) && width == w && height == h) return true;
      std::this_thread::sleep_for(milliseconds(50));
    }
    return false;
  };
  // The picture as scale 2 centred on the screen shows it; a busy host may take a moment.
  auto centred = [&](unsigned long w) {
    for (int i = 0; i < 100; ++i) {
      if (Lit(x.Pixels(w, 0, 0, 1280, 112)) == 0 && Lit(x.Pixels(w, 0, 912, 1280, 112)) == 0 &&
          Lit(x.Pixels(w, 0, 112, 320, 32)) > 100)
        return true;
      std::this_thread::sleep_for(milliseconds(50));
    }
    return false;
  };
  ASSERT_TRUE(x.Keys(window, {"alt+Return"}));
  EXPECT_TRUE(sizeBecomes(1280, 1024)) << width << "x" << height;
  // Scale 2 (1280 x 800), 112 rows of black above and below; the text screen's first line
  // (the start-up question) shows at the picture's top left.
  EXPECT_TRUE(centred(window));
  ASSERT_TRUE(x.Keys(window, {"alt+Return"}));
  EXPECT_TRUE(sizeBecomes(640, 400)) << width << "x" << height;
  ::kill(pid, SIGTERM);
  EXPECT_EQ(XvfbSession::Finish(pid, milliseconds(10000)), 0) << Log();

  // Started fullscreen: the same picture at once.
  const pid_t full =
      x.Launch(Program({"--fullscreen"}), (work_ / "window.log").string(), kWindowEnv);
  const unsigned long second = x.WaitForWindow("Quillbox", milliseconds(10000));
  ASSERT_NE(second, 0u) << Log();
  window = second;
  EXPECT_TRUE(sizeBecomes(1280, 1024)) << width << "x" << height;
  EXPECT_TRUE(centred(second));
  ::kill(full, SIGTERM);
  EXPECT_EQ(XvfbSession::Finish(full, milliseconds(10000)), 0) << Log();
}

TEST_F(WindowUnderX, TheVolumeAndFullscreenTheKeysChangeAreKeptInTheSettingsFile) {
  XvfbSession x;
  if (!x.Start(1024, 768, false)) GTEST_SKIP() << x.why();
  const std::filesystem::path settings = work_ / "quillbox.ini";
  std::ofstream(settings) << "# mine\nscale = 1\nvolume = -2\n";
  const pid_t pid = x.Launch(Program({"--config", settings.string()}),
                             (work_ / "window.log").string(), kWindowEnv);
  const unsigned long window = x.WaitForWindow("Quillbox", milliseconds(10000));
  ASSERT_NE(window, 0u) << Log();
  ASSERT_TRUE(x.Keys(window, {"ctrl+F12", "ctrl+F12", "ctrl+F12", "alt+Return"}));
  // The title tells the volume once the keys are taken.
  for (int i = 0; i < 100 && x.WindowTitle(window).find("+4 dB") == std::string::npos; ++i)
    std::this_thread::sleep_for(milliseconds(50));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(XvfbSession::Finish(pid, milliseconds(10000)), 0) << Log();
  std::ifstream in(settings);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "# mine\nscale = 1\nvolume = 4\nfullscreen = true\n")
      << Log();
}

}  // namespace
