// "DOS-Shell" in the whole program, run headless: a script stands in for the command interpreter,
// and the song (a steady square tone on the UltraSound) must sound while it runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

extern "C" char** environ;

constexpr int kFramesPerSecond = 70;
constexpr int kAudioRate = 44100;
constexpr size_t kVideoBytes = 393216;

// A one-pattern song whose looped square sample sounds without a break.
std::vector<uint8_t> SquareSong() {
  constexpr int kSampleBytes = 1024;
  std::vector<uint8_t> song(20, 0);
  auto word = [&](int value) {
    song.push_back(static_cast<uint8_t>(value >> 8));
    song.push_back(static_cast<uint8_t>(value));
  };
  for (int s = 1; s <= 31; ++s) {
    song.insert(song.end(), 22, 0);
    word(s == 1 ? kSampleBytes / 2 : 0);
    song.push_back(0);
    song.push_back(s == 1 ? 64 : 0);
    word(0);
    word(s == 1 ? kSampleBytes / 2 : 1);
  }
  song.push_back(1);
  song.push_back(127);
  song.insert(song.end(), 128, 0);
  for (char c : std::string("M.K.")) song.push_back(static_cast<uint8_t>(c));
  std::vector<uint8_t> pattern(1024, 0);
  pattern[0] = 428 >> 8;
  pattern[1] = 428 & 0xFF;
  pattern[2] = 0x10;
  song.insert(song.end(), pattern.begin(), pattern.end());
  for (int i = 0; i < kSampleBytes; ++i) song.push_back(i % 32 < 16 ? 64 : 192);
  return song;
}

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

class DosShellRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    work_ = fs::temp_directory_path() / ("qbx_shell_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(work_);
    drive_ = work_ / "drive";
    fs::create_directories(drive_);
    const fs::path datafile = fs::path(QUILLBOX_BINARY_DIR) / "Datafile.qbx";
    if (fs::exists(datafile)) fs::copy_file(datafile, drive_ / "Datafile.qbx");
    const std::vector<uint8_t> song = SquareSong();
    std::ofstream(drive_ / "Datamod.QBX", std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()),
               static_cast<std::streamsize>(song.size()));
  }
  void TearDown() override { fs::remove_all(work_); }

  // A shell script at path, executable or not.
  static void WriteScript(const fs::path& path, const std::string& body, bool executable = true) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
  }

  // Runs the program; comspec, when given, becomes --env COMSPEC=...; without it the host's
  // COMSPEC is removed and SHELL names /bin/sh, so the machine falls back on the host shell.
  ProgramRun Start(const std::string& script, const std::string* comspec, int maxFrames = 2000) {
    std::ofstream(work_ / "keys.txt") << script;
    std::vector<std::string> args = {std::string(QUILLBOX_BINARY_DIR) + "/quillbox",
                                     "--headless",
                                     "--seed",
                                     "7",
                                     "--drive-c",
                                     drive_.string(),
                                     "--keys",
                                     (work_ / "keys.txt").string(),
                                     "--max-frames",
                                     std::to_string(maxFrames),
                                     "--audio-out",
                                     (work_ / "audio.wav").string()};
    if (comspec != nullptr) args.push_back("--env=COMSPEC=" + *comspec);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log = (work_ / "output.txt").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int in = ::open("/dev/null", O_RDONLY);
      if (out < 0 || in < 0) ::_exit(127);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::dup2(in, 0);
      ::unsetenv("COMSPEC");
      ::setenv("SHELL", "/bin/sh", 1);
      ::execve(argv[0], argv.data(), environ);
      ::_exit(127);
    }
    ProgramRun run;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
      run.exitCode = WEXITSTATUS(status);
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    return run;
  }

  std::string DumpLine(const std::string& name) const {
    return "dump " + (work_ / name).string() + "\n";
  }
  std::vector<uint8_t> Dump(const std::string& name) const {
    std::ifstream in(work_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string DriveFile(const std::string& name) const {
    std::ifstream in(drive_ / name);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The mixed output, both channels summed: the players pan channels differently.
  std::vector<int32_t> Audio() const {
    std::ifstream in(work_ / "audio.wav", std::ios::binary);
    std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    std::vector<int32_t> mono;
    size_t at = 12;
    while (at + 8 <= file.size()) {
      uint32_t size = 0;
      std::memcpy(&size, &file[at + 4], 4);
      if (std::memcmp(&file[at], "data", 4) == 0) {
        for (size_t i = at + 8; i + 4 <= file.size() && i < at + 8 + size; i += 4) {
          int16_t left = 0;
          int16_t right = 0;
          std::memcpy(&left, &file[i], 2);
          std::memcpy(&right, &file[i + 2], 2);
          mono.push_back(left + right);
        }
        break;
      }
      at += 8 + size;
    }
    return mono;
  }

  fs::path work_;
  fs::path drive_;
};

// The quietest stretch of 20 ms between two script frames, as the level around its own mean.
double QuietestLevel(const std::vector<int32_t>& audio, int firstFrame, int endFrame) {
  constexpr size_t kWindow = kAudioRate / 50;
  const size_t first = static_cast<size_t>(firstFrame) * kAudioRate / kFramesPerSecond;
  const size_t end = static_cast<size_t>(endFrame) * kAudioRate / kFramesPerSecond;
  if (end > audio.size() || end < first + kWindow) return 0;
  double quietest = 1e9;
  for (size_t at = first; at + kWindow <= end; at += kWindow) {
    double mean = 0;
    for (size_t i = at; i < at + kWindow; ++i) mean += audio[i];
    mean /= kWindow;
    double power = 0;
    for (size_t i = at; i < at + kWindow; ++i) power += (audio[i] - mean) * (audio[i] - mean);
    quietest = std::min(quietest, std::sqrt(power / kWindow));
  }
  return quietest;
}

// The title "+ Menu +" stands on row 7 in colour 215.
bool ShowsMenu(const std::vector<uint8_t>& dump) {
  if (dump.size() < kVideoBytes) return false;
  int ink = 0;
  for (int y = 112; y < 128; ++y)
    for (int x = 280; x < 344; ++x) ink += dump[640 * y + x] == 215;
  return ink > 0;
}

// The DAC bytes of colours [first, last] in a dump.
std::vector<uint8_t> Colours(const std::vector<uint8_t>& dump, int first, int last) {
  if (dump.size() < kVideoBytes + 768) return {};
  return {dump.begin() + static_cast<long>(kVideoBytes + 3 * first),
          dump.begin() + static_cast<long>(kVideoBytes + 3 * (last + 1))};
}

// From the menu (up at frame 153, where before is dumped) down to "DOS-Shell" and Enter at frame
// 158; 8 frames later during is dumped, afterWait frames after the Enter after is dumped, then
// "Exit program".
constexpr int kShellFrame = 158;
std::string Script(const std::string& before, const std::string& during, int afterWait,
                   const std::string& after, char device = 'G') {
  return std::string("key ") + device + "\nwait 3\nkey Space\nwait 150\n" + before +
         "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nwait 5\nkey Enter\nwait 8\n" + during +
         "wait " + std::to_string(afterWait - 8) + "\n" + after +
         "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nwait 10\nkey Enter\n";
}

struct WritingCase {
  const char* name;
  bool onDrive;  // the script lies on drive C: and COMSPEC names it as C:\RUN.SH
  char device;   // the answer to the sound question
};

class ShellScript : public DosShellRun, public ::testing::WithParamInterface<WritingCase> {};

TEST_P(ShellScript, RunsInTheDriveWithNoArgumentsWhileTheMusicPlaysAndTheColoursComeBack) {
  if (!fs::exists(drive_ / "Datafile.qbx")) GTEST_SKIP() << "no Datafile.qbx built";
  // The script sleeps 0.3 s: machine time goes on at the wall clock's pace meanwhile.
  const std::string body = "sleep 0.3\necho \"$#\" > WRITTEN.TXT\n";
  const std::string comspec = GetParam().onDrive ? "C:\\RUN.SH" : (work_ / "run.sh").string();
  WriteScript(GetParam().onDrive ? drive_ / "RUN.SH" : work_ / "run.sh", body);

  const ProgramRun run = Start(Script(DumpLine("before.bin"), DumpLine("during.bin"), 150,
                                      DumpLine("after.bin"), GetParam().device),
                               &comspec);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(DriveFile("WRITTEN.TXT"), "0\n");  // the command line " " gave no arguments

  const std::vector<uint8_t> before = Dump("before.bin");
  const std::vector<uint8_t> after = Dump("after.bin");
  EXPECT_TRUE(ShowsMenu(after));
  // Machine time went on while the script slept: 8 frames after the Enter the text mode's
  // colours still stand in the DAC.
  const std::vector<uint8_t> during = Dump("during.bin");
  ASSERT_EQ(during.size(), kVideoBytes + 768);
  EXPECT_NE(Colours(during, 0, 15), Colours(before, 0, 15));
  ASSERT_FALSE(Colours(before, 201, 215).empty());
  EXPECT_EQ(Colours(after, 201, 215), Colours(before, 201, 215));
  EXPECT_EQ(Colours(after, 249, 255), Colours(before, 249, 255));

  // 0.3 s of the script is about 21 frames; the song sounds through them and after.
  const std::vector<int32_t> audio = Audio();
  EXPECT_GT(QuietestLevel(audio, kShellFrame + 1, kShellFrame + 15), 200);
  EXPECT_GT(QuietestLevel(audio, 100, kShellFrame + 140), 200);
}

INSTANTIATE_TEST_SUITE_P(Interpreters, ShellScript,
                         ::testing::Values(WritingCase{"HostPathUltraSound", false, 'G'},
                                           WritingCase{"DrivePathUltraSound", true, 'G'},
                                           WritingCase{"HostPathSoundBlaster", false, 'S'}),
                         [](const auto& param) { return std::string(param.param.name); });

struct NoShellCase {
  const char* name;
  const char* comspec;  // nullptr: not set at all, so the host's shell runs on the empty input
};

class NoShell : public DosShellRun, public ::testing::WithParamInterface<NoShellCase> {};

TEST_P(NoShell, TheMenuIsBackAtOnce) {
  if (!fs::exists(drive_ / "Datafile.qbx")) GTEST_SKIP() << "no Datafile.qbx built";
  WriteScript(work_ / "locked.sh", "echo x > WRITTEN.TXT\n", false);
  std::string comspec = GetParam().comspec == nullptr ? "" : GetParam().comspec;
  if (comspec == "locked") comspec = (work_ / "locked.sh").string();
  const ProgramRun run = Start(Script("", "", 10, DumpLine("after.bin")),
                               GetParam().comspec == nullptr ? nullptr : &comspec);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(ShowsMenu(Dump("after.bin")));
  EXPECT_FALSE(fs::exists(drive_ / "WRITTEN.TXT"));
  EXPECT_GT(QuietestLevel(Audio(), 100, kShellFrame + 60), 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoShell,
                         ::testing::Values(NoShellCase{"Empty", ""},
                                           NoShellCase{"Missing", "/nonexistent/command.com"},
                                           NoShellCase{"MissingOnDrive", "C:\\COMMAND.COM"},
                                           NoShellCase{"NotExecutable", "locked"},
                                           NoShellCase{"HostShellOnEmptyInput", nullptr}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
