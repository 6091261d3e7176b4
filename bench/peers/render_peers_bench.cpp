// quillbox-render's paths against libxmp (44.1 kHz stereo) on the same songs, 60 seconds of each:
// a generated 4-channel song, the build's default song and a generated 8-channel song. Every
// iteration renders through libxmp in this process and through quillbox-render in a child, one
// after the other, and the counters compare the two. Times are each side's fastest iteration: a
// machine busy with other work only ever adds time, and not to both sides alike.
//   ratio             our render's processor time (user + system) / libxmp's, start-up, loading
//                     and writing included
//   music_ratio       the same for the music alone: our start-up and load (a one-second render)
//                     taken off
//   insn_ratio        the whole render's instructions / libxmp's, where the kernel lets a process
//                     count them
//   music_insn_ratio  the same for the music alone, our one-second render's instructions off
// Where the kernel counts no instructions, QUILLBOX_PEERS_CALLGRIND=1 in the environment counts
// them under valgrind's callgrind instead, once per song and path (slow: a few minutes in all):
// both sides then run as processes of their own (libxmp through libxmp_render), and for the
// music alone each side's one-second render is taken off its own 60 seconds.
//   file_wall_ratio   our render's wall time writing its WAV file to the temporary folder (made,
//                     written, synced and put in place) / libxmp's wall time rendering to memory
// Otherwise neither side keeps its output (ours goes to /dev/null, libxmp's stays in memory).
// Targets: sb mixed music_insn_ratio at most 0.33 (4-channel and default song) and
// file_wall_ratio at most 0.5; gus mixed music_insn_ratio at most 0.75 (4-channel song) and
// file_wall_ratio at most 1.0; sb raw at most 0.25.
#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xmp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/mod_song.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 60;
constexpr int kRate = 44100;

// A song of `channels` channels (4, or 8 as "8CHN") in which every channel plays a looped sample
// of its own on every other row, at pitches that change from row to row.
std::vector<uint8_t> BusySong(int channels) {
  testkit::ModSong song;
  song.tag = channels == 8 ? "8CHN" : "M.K.";
  song.channels = channels;
  constexpr int kSampleBytes = 4096;
  for (int s = 1; s <= 31; ++s) {
    testkit::ModSample& sample = song.Sample(s);
    const bool used = s <= channels;
    sample.lengthWords = used ? kSampleBytes / 2 : 0;
    sample.volume = used ? 48 : 0;
    sample.loopStartWords = used ? 512 : 0;
    sample.loopLengthWords = used ? (kSampleBytes - 1024) / 2 : 1;
    const int cycle = 16 + 8 * s;
    for (int i = 0; used && i < kSampleBytes; ++i) {
      const int t = i % cycle;
      sample.data.push_back(
          static_cast<uint8_t>((t < cycle / 2 ? t : cycle - t) * 200 / cycle - 50));
    }
  }
  constexpr int kPatterns = 4;
  song.length = kPatterns;
  for (int i = 0; i < 128; ++i) song.order[i] = static_cast<uint8_t>(i % kPatterns);
  const int periods[] = {856, 762, 678, 640, 570, 508, 453, 428, 381, 339, 320, 285, 254, 226};
  for (int p = 0; p < kPatterns; ++p)
    for (int row = 0; row < 64; ++row)
      for (int c = 0; c < channels; ++c)
        if ((row + c) % 2 == 0) song.Cell(p, row, c, c + 1, periods[(row * 3 + c * 5 + p) % 14]);
  // Patterns never filled stay empty; all four are written.
  song.patternCount = kPatterns;
  return song.Bytes();
}

const std::array<const char*, 3> kSongs = {"busy4.mod", "Datamod.QBX", "busy8.mod"};
const std::array<const char*, 4> kPaths = {"--player sb", "--player sb --raw", "--player gus",
                                           "--player gus --raw"};

fs::path SongFolder() {
  static const fs::path folder = [] {
    const fs::path dir = fs::temp_directory_path() / ("qbx_peers_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (int channels : {4, 8}) {
      const auto bytes = BusySong(channels);
      std::ofstream(dir / (channels == 4 ? "busy4.mod" : "busy8.mod"), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    std::error_code ignored;
    fs::copy_file(fs::path(QUILLBOX_BINARY_DIR) / "Datamod.QBX", dir / "Datamod.QBX",
                  fs::copy_options::overwrite_existing, ignored);
    return dir;
  }();
  return folder;
}

// Instructions of this process and of its children that have ended (-1 when not allowed).
class InstructionCounter {
 public:
  InstructionCounter() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    attr.inherit = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~InstructionCounter() {
    if (fd_ >= 0) close(fd_);
  }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;
  int64_t Read() const {
    uint64_t value = 0;
    if (fd_ < 0 || read(fd_, &value, sizeof value) != sizeof value) return -1;
    return static_cast<int64_t>(value);
  }

 private:
  int fd_ = -1;
};

double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// libxmp renders the song to memory; false when it cannot load it.
bool RenderWithLibxmp(const fs::path& song) {
  xmp_context context = xmp_create_context();
  bool ok = xmp_load_module(context, song.c_str()) == 0;
  if (ok && xmp_start_player(context, kRate, 0) == 0) {
    std::vector<int16_t> buffer(4096 * 2);
    for (int64_t frames = 0; frames < int64_t{kRate} * kSeconds;
         frames += static_cast<int64_t>(buffer.size() / 2)) {
      xmp_play_buffer(context, buffer.data(), static_cast<int>(buffer.size() * 2), 0);
      benchmark::DoNotOptimize(buffer.data());
    }
    xmp_end_player(context);
  } else {
    ok = false;
  }
  if (ok) xmp_release_module(context);
  xmp_free_context(context);
  return ok;
}

// Our render of seconds of song through path, as a shell command line.
std::string QuillboxCommand(const fs::path& song, const std::string& path, int seconds,
                            const fs::path& out = "/dev/null") {
  return "'" + std::string(QUILLBOX_BINARY_DIR) + "/quillbox-render' '" + song.string() + "' '" +
         out.string() + "' --seconds " + std::to_string(seconds) + " " + path;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string LibxmpCommand(const fs::path& song, int seconds) {
  return "'" + std::string(LIBXMP_RENDER) + "' '" + song.string() + "' " + std::to_string(seconds);
}

// The instructions callgrind counts in the command's process; -1 when it cannot count them.
int64_t CallgrindInstructions(const std::string& command) {
  const fs::path log = SongFolder() / "callgrind.log";
  const std::string line = "valgrind --tool=callgrind --callgrind-out-file=/dev/null " + command +
                           " >/dev/null 2>'" + log.string() + "'";
  if (std::system(line.c_str()) != 0) return -1;
  std::ifstream in(log);
  std::string text;
  for (std::string row; std::getline(in, row);) {
    const auto at = row.find("Collected : ");
    if (at != std::string::npos) text = row.substr(at + 12);
  }
  if (text.empty()) return -1;
  return std::strtoll(text.c_str(), nullptr, 10);
}

bool CallgrindWanted() {
  const char* wanted = std::getenv("QUILLBOX_PEERS_CALLGRIND");
  return wanted != nullptr && std::string(wanted) == "1";
}

// Our render in a child process; its processor seconds, or -1 when it failed. wall, when given,
// gets its wall seconds.
double RenderWithQuillbox(const fs::path& song, const std::string& path, int seconds,
                          const fs::path& out = "/dev/null", double* wall = nullptr) {
  const std::string command = "exec " + QuillboxCommand(song, path, seconds, out) + " 2>/dev/null";
  const double start = WallSeconds();
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  if (wall) *wall = WallSeconds() - start;
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void BM_RenderAgainstLibxmp(benchmark::State& state) {
  const fs::path song = SongFolder() / kSongs[static_cast<size_t>(state.range(0))];
  const std::string path = kPaths[static_cast<size_t>(state.range(1))];
  state.SetLabel(std::string(kSongs[static_cast<size_t>(state.range(0))]) + " " + path);
  if (!fs::exists(song)) {
    state.SkipWithError("song missing (build the default song first)");
    return;
  }
  InstructionCounter counter;
  double peerSeconds = 1e9, ourSeconds = 1e9, ourStartUpSeconds = 1e9;
  double peerWall = 1e9, ourFileWall = 1e9;
  const fs::path file = SongFolder() / "render.wav";
  int64_t peerInstructions = 0, ourInstructions = 0, ourStartUpInstructions = 0;
  bool counted = true;
  for (auto _ : state) {
    const int64_t i0 = counter.Read();
    const double t0 = ProcessSeconds();
    const double w0 = WallSeconds();
    if (!RenderWithLibxmp(song)) {
      state.SkipWithError("libxmp cannot load the song");
      return;
    }
    peerWall = std::min(peerWall, WallSeconds() - w0);
    const double peer = ProcessSeconds() - t0;
    const int64_t i1 = counter.Read();
    const double ours = RenderWithQuillbox(song, path, kSeconds);
    const int64_t i2 = counter.Read();
    const double startUp = RenderWithQuillbox(song, path, 1);
    const int64_t i3 = counter.Read();
    double fileWall = 0;
    if (ours < 0 || startUp < 0 || RenderWithQuillbox(song, path, kSeconds, file, &fileWall) < 0) {
      state.SkipWithError("quillbox-render failed");
      return;
    }
    state.SetIterationTime(ours);
    peerSeconds = std::min(peerSeconds, peer);
    ourSeconds = std::min(ourSeconds, ours);
    ourStartUpSeconds = std::min(ourStartUpSeconds, startUp);
    ourFileWall = std::min(ourFileWall, fileWall);
    counted = counted && i0 >= 0 && i3 >= 0;
    peerInstructions += i1 - i0;
    ourInstructions += i2 - i1;
    ourStartUpInstructions += i3 - i2;
  }
  // The music alone: a one-second render's start-up, load and second taken off, the rest
  // scaled to the whole song.
  const double ourMusicSeconds =
      std::max(0.0, ourSeconds - ourStartUpSeconds) * kSeconds / (kSeconds - 1);
  state.counters["libxmp_s"] = peerSeconds;
  state.counters["ours_s"] = ourSeconds;
  state.counters["ratio"] = peerSeconds > 0 ? ourSeconds / peerSeconds : 0;
  state.counters["music_ratio"] = peerSeconds > 0 ? ourMusicSeconds / peerSeconds : 0;
  state.counters["file_wall_ratio"] = peerWall > 0 ? ourFileWall / peerWall : 0;
  if (counted && peerInstructions > 0) {
    state.counters["insn_ratio"] =
        static_cast<double>(ourInstructions) / static_cast<double>(peerInstructions);
    state.counters["music_insn_ratio"] =
        static_cast<double>(ourInstructions - ourStartUpInstructions) * kSeconds / (kSeconds - 1) /
        static_cast<double>(peerInstructions);
  } else if (CallgrindWanted()) {
    const int64_t peer = CallgrindInstructions(LibxmpCommand(song, kSeconds));
    const int64_t peerStartUp = CallgrindInstructions(LibxmpCommand(song, 1));
    const int64_t ours = CallgrindInstructions(QuillboxCommand(song, path, kSeconds));
    const int64_t ourStartUp = CallgrindInstructions(QuillboxCommand(song, path, 1));
    if (peer > peerStartUp && peerStartUp >= 0 && ours >= 0 && ourStartUp >= 0) {
      state.counters["insn_ratio"] = static_cast<double>(ours) / static_cast<double>(peer);
      state.counters["music_insn_ratio"] =
          static_cast<double>(ours - ourStartUp) / static_cast<double>(peer - peerStartUp);
    }
  }
}

BENCHMARK(BM_RenderAgainstLibxmp)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
