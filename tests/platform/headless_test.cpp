// Headless runs through the host: script timing, shots and dumps, the frame limit, the exit
// chain, the port log and the audio file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/hosts/headless/headless_run.h"
#include "platform/hosts/headless/key_script.h"
#include "platform/hosts/host.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace {

namespace fs = std::filesystem;

struct Seen {
  int frame;
  uint16_t key;
};
std::vector<Seen> g_seen;
int g_frames = 0;
bool g_exitRan = false;

void WaitRetrace() {
  while (pc::PortRead8(0x3DA) & 8) {
  }
  while (!(pc::PortRead8(0x3DA) & 8)) {
  }
}

// Counts retraces and notes the frame at which each key arrives.
void KeyWatcher() {
  for (g_frames = 1;; ++g_frames) {
    WaitRetrace();
    while (pc::BiosKeyWaiting()) g_seen.push_back({g_frames, pc::BiosReadKey()});
    if (g_frames == 60) return;
  }
}

// Every tenth frame takes all the keys that are waiting.
void DrainsEveryTenthFrame() {
  for (g_frames = 1; g_frames <= 60; ++g_frames) {
    WaitRetrace();
    if (g_frames % 10 != 0) continue;
    while (pc::BiosKeyWaiting()) g_seen.push_back({g_frames, pc::BiosReadKey()});
  }
}

void ForeverWithExitHandler() {
  pc::SetExitProc([] { g_exitRan = true; });
  for (;;) WaitRetrace();
}

void ExitsWithSeven() {
  pc::SetExitProc([] { g_exitRan = true; });
  pc::DosExit(7);
}

class Headless : public ::testing::Test {
 protected:
  Headless() {
    dir_ = fs::path(::testing::TempDir()) /
           ("qb_headless_" + std::to_string(::getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    g_seen.clear();
    g_frames = 0;
    g_exitRan = false;
  }
  ~Headless() override { fs::remove_all(dir_); }

  std::string Script(const std::string& text) {
    const fs::path p = dir_ / "keys.txt";
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  int Run(std::vector<std::string> args, platform::ProgramMain program) {
    args.insert(args.begin(), {"quillbox", "--headless", "--drive-c", dir_.string()});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return platform::RunHost(static_cast<int>(argv.size()), argv.data(), program);
  }

  fs::path dir_;
};

TEST_F(Headless, WaitCountsFramesAndTextTypesOneCharacterPerFrame) {
  const std::string keys = Script(
      "# comment\nwait 10\nkey A\ntext b\xE2\x82\xAC"
      "c\nkey shift+D\n");
  EXPECT_EQ(Run({"--keys", keys, "--max-frames", "100"}, KeyWatcher), 0);
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[0].frame, 10);
  EXPECT_EQ(g_seen[0].key, 0x1E61);
  EXPECT_EQ(g_seen[1].frame, 10);  // text starts in the same frame
  EXPECT_EQ(g_seen[1].key & 0xFF, 'b');
  // The euro sign is not in CP437: its frame passes with no key.
  EXPECT_EQ(g_seen[2].frame, 12);
  EXPECT_EQ(g_seen[2].key & 0xFF, 'c');
  EXPECT_EQ(g_seen[3].frame, 13);
  EXPECT_EQ(g_seen[3].key, 0x2044);
}

TEST(KeyScript, TextKeepsEverySpaceAfterTheOneThatSeparatesIt) {
  const struct {
    const char* line;
    std::u32string text;
  } cases[] = {
      {"text a b  \n", U"a b  "}, {"  text   x\r\n", U"  x"}, {"text  \n", U" "}, {"text\n", U""}};
  for (const auto& c : cases) {
    const auto parsed = platform::ParseKeyScript(c.line);
    ASSERT_EQ(parsed.commands.size(), 1u) << c.line;
    EXPECT_TRUE(parsed.commands[0].text == c.text) << c.line;
  }
}

TEST_F(Headless, WaitKeysPressesTheNextKeyOnlyOnceTheProgramHasTakenTheLast) {
  EXPECT_EQ(Run({"--keys", Script("key A\nwait keys\nkey B\nwait keys\nkey C\nkey D\n"),
                 "--max-frames", "100"},
                DrainsEveryTenthFrame),
            0);
  ASSERT_EQ(g_seen.size(), 4u);
  const int frames[] = {10, 20, 30, 30};  // C and D had no wait between them
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(g_seen[i].frame, frames[i]) << i;
}

TEST_F(Headless, WatcherSeesEveryFrameEndsTheRunAndBoundsTheAudioFile) {
  const fs::path wav = dir_ / "watched.wav";
  platform::MachineConfig config;
  config.driveC = dir_.string();
  config.audioOut = wav.string();
  config.sbModel = platform::SbModel::kNone;
  config.gusModel = platform::GusModel::kNone;
  std::vector<uint64_t> frames;
  std::vector<bool> done;
  platform::HeadlessWatch watch;
  watch.audioFromScriptEnd = true;
  watch.onFrame = [&](const platform::FrameView& view) {
    frames.push_back(view.frame);
    done.push_back(view.scriptDone);
    return view.frame < 30;
  };
  const auto script = platform::ParseKeyScript("wait 10\n").commands;
  EXPECT_EQ(platform::RunHeadless(config, script, watch, ForeverWithExitHandler), 0);
  EXPECT_TRUE(g_exitRan);
  ASSERT_EQ(frames.size(), 31u);
  for (uint64_t f = 0; f <= 30; ++f) {
    EXPECT_EQ(frames[f], f);
    EXPECT_EQ(done[f], f >= 10) << f;
  }
  // Frames 10 to 30: from the one in which the script was done to the one that ended the run.
  const double seconds = static_cast<double>(fs::file_size(wav) - 44) / (44100.0 * 4);
  EXPECT_NEAR(seconds, 20 / 70.086, 1 / 44100.0 * 2);
}

TEST_F(Headless, MaxFramesEndsTheRunWithCodeThreeAfterTheExitChain) {
  EXPECT_EQ(Run({"--max-frames", "50"}, ForeverWithExitHandler), 3);
  EXPECT_TRUE(g_exitRan);
}

TEST_F(Headless, StatsGiveFramesVirtualAndWallTimeOnOneLine) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run({"--max-frames", "140", "--stats"}, ForeverWithExitHandler), 3);
  const std::string err = testing::internal::GetCapturedStderr();
  const auto at = err.find("quillbox: stats: frames ");
  ASSERT_NE(at, std::string::npos) << err;
  unsigned long long frames = 0;
  double virtualSeconds = 0, wall = 0;
  ASSERT_EQ(std::sscanf(err.c_str() + at, "quillbox: stats: frames %llu, virtual %lf s, wall %lf s",
                        &frames, &virtualSeconds, &wall),
            3)
      << err;
  EXPECT_EQ(frames, 141u);  // frames 0 to 140: the limit is reached at the 140th
  EXPECT_NEAR(virtualSeconds, 141 / 70.086, 0.05);
  EXPECT_GE(wall, 0.0);
  EXPECT_EQ(err.find('\n', at), err.size() - 1) << err;  // one line, the last
}

TEST_F(Headless, DosExitGivesItsCodeAfterTheExitChain) {
  EXPECT_EQ(Run({"--max-frames", "50"}, ExitsWithSeven), 7);
  EXPECT_TRUE(g_exitRan);
  EXPECT_EQ(Run({}, [] {}), 0);
}

TEST_F(Headless, ShotIsAPictureAndDumpIsMemoryAndDac) {
  const fs::path png = dir_ / "a.png", dump = dir_ / "a.dump";
  const std::string keys =
      Script("wait 2\nshot " + png.string() + "\ndump " + dump.string() + "\n");
  EXPECT_EQ(Run({"--keys", keys, "--max-frames", "5"}, ForeverWithExitHandler), 3);
  ASSERT_TRUE(fs::exists(dump));
  EXPECT_EQ(fs::file_size(dump), 393216u + 768u);
  std::ifstream in(png, std::ios::binary);
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  ASSERT_TRUE(in);
  EXPECT_EQ(head[1], 'P');
  EXPECT_EQ(head[2], 'N');
  EXPECT_EQ(head[3], 'G');
  EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), 640);
  EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), 400);
}

TEST_F(Headless, BadScriptsAreRefusedBeforeTheProgramRuns) {
  const std::string cases[] = {"key F13\n", "wait ten\n", "wait\n",
                               "jump 3\n",  "shot\n",     "key ctrl+\n"};
  for (const std::string& text : cases) {
    g_frames = 0;
    EXPECT_EQ(Run({"--keys", Script(text), "--max-frames", "5"}, KeyWatcher), 2) << text;
    EXPECT_EQ(g_frames, 0) << text;
  }
  EXPECT_EQ(Run({"--keys", (dir_ / "missing").string()}, KeyWatcher), 2);
}

TEST_F(Headless, MissingDriveAndUnwritableFilesAreRefusedBeforeTheProgramRuns) {
  const std::string missing = (dir_ / "no" / "such").string();
  const std::vector<std::vector<std::string>> cases = {
      {"--drive-c", missing},
      {"--io-log", missing + "/io.log"},
      {"--audio-out", missing + "/out.wav"},
  };
  for (const auto& args : cases) {
    g_frames = 0;
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--max-frames", "5"});
    EXPECT_EQ(Run(all, KeyWatcher), 2) << args[0];
    EXPECT_EQ(g_frames, 0) << args[0];
  }
}

TEST_F(Headless, ShotThatCannotBeWrittenEndsTheRunWithCodeTwo) {
  const std::string keys = Script("shot " + (dir_ / "no" / "such" / "x.png").string() + "\n");
  EXPECT_EQ(Run({"--keys", keys, "--max-frames", "5"}, ForeverWithExitHandler), 2);
  EXPECT_TRUE(g_exitRan);
}

void WritesThePalette() {
  pc::PortWrite8(0x3C8, 5);
  pc::PortWrite8(0x3C9, 0x2A);
  pc::PortRead8(0x3DA);
  pc::PortRead8(0x60);
}

TEST_F(Headless, PortLogListsTheChosenPorts) {
  const fs::path log = dir_ / "io.log";
  EXPECT_EQ(Run({"--io-log", log.string(), "--io-log-ports", "3C8-3C9,60"}, WritesThePalette), 0);
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ') + 1));
  EXPECT_EQ(lines, (std::vector<std::string>{"W8 3C8 5", "W8 3C9 2A", "R8 60 0"}));
}

TEST_F(Headless, AudioFileCoversTheVirtualTime) {
  const fs::path wav = dir_ / "out.wav";
  EXPECT_EQ(Run({"--audio-out", wav.string(), "--max-frames", "70"}, ForeverWithExitHandler), 3);
  ASSERT_TRUE(fs::exists(wav));
  // 70 frames at 70.086 Hz: just under a second of 16-bit stereo at 44,100 Hz.
  const double seconds = static_cast<double>(fs::file_size(wav) - 44) / (44100.0 * 4);
  EXPECT_NEAR(seconds, 70 / 70.086, 0.01);
}

}  // namespace
