// quillbox-render's paths against libxmp (44.1 kHz stereo) on the same songs, 60 seconds of each:
// a generated 4-channel song, the build's default song and a generated 8-channel song. Every
// iteration renders through libxmp in this process and through quillbox-render in a child, one
// after the other, and the counters compare the two:
//   ratio        our render's processor time (user + system) / libxmp's, start-up, loading and
//                writing included
//   music_ratio  the same for the music alone: our start-up and load (a one-second render)
//                taken off
//   insn_ratio   the whole render's instructions / libxmp's, where the kernel lets a process
//                count them
// Neither side keeps its output (ours goes to /dev/null, libxmp's stays in memory).
// Targets: sb mixed at most 1.0, gus mixed at most 1.5, sb raw at most 0.25.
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
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 60;
constexpr int kRate = 44100;

// A song of `channels` channels (4, or 8 as "8CHN") in which every channel plays a looped sample
// of its own on every other row, at pitches that change from row to row.
std::vector<uint8_t> BusySong(int channels) {
  std::vector<uint8_t> song(20, 0);
  auto word = [&](int value) {
    song.push_back(static_cast<uint8_t>(value >> 8));
    song.push_back(static_cast<uint8_t>(value));
  };
  constexpr int kSampleBytes = 4096;
  for (int s = 0; s < 31; ++s) {
    song.insert(song.end(), 22, 0);
    const bool used = s < channels;
    word(used ? kSampleBytes / 2 : 0);
    song.push_back(0);
    song.push_back(used ? 48 : 0);
    word(used ? 512 : 0);
    word(used ? (kSampleBytes - 1024) / 2 : 1);
  }
  constexpr int kPatterns = 4;
  song.push_back(kPatterns);
  song.push_back(127);
  for (int i = 0; i < 128; ++i) song.push_back(static_cast<uint8_t>(i % kPatterns));
  for (char c : std::string(channels == 8 ? "8CHN" : "M.K."))
    song.push_back(static_cast<uint8_t>(c));
  const int periods[] = {856, 762, 678, 640, 570, 508, 453, 428, 381, 339, 320, 285, 254, 226};
  for (int p = 0; p < kPatterns; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < channels; ++c) {
        const bool note = (row + c) % 2 == 0;
        const int period = periods[(row * 3 + c * 5 + p) % 14];
        const int sample = c + 1;
        song.push_back(note ? static_cast<uint8_t>((sample & 0x10) | (period >> 8)) : 0);
        song.push_back(note ? static_cast<uint8_t>(period) : 0);
        song.push_back(note ? static_cast<uint8_t>((sample & 0x0F) << 4) : 0);
        song.push_back(0);
      }
    }
  }
  for (int c = 0; c < channels; ++c) {
    const int cycle = 24 + 8 * c;
    for (int i = 0; i < kSampleBytes; ++i) {
      const int t = i % cycle;
      song.push_back(static_cast<uint8_t>((t < cycle / 2 ? t : cycle - t) * 200 / cycle - 50));
    }
  }
  return song;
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

// Our render in a child process; its processor seconds, or -1 when it failed.
double RenderWithQuillbox(const fs::path& song, const std::string& path, int seconds) {
  const std::string command = "exec '" + std::string(QUILLBOX_BINARY_DIR) + "/quillbox-render' '" +
                              song.string() + "' '" + "/dev/null' --seconds " +
                              std::to_string(seconds) + " " + path + " 2>/dev/null";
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
  double peerSeconds = 0, ourSeconds = 0, ourMusicSeconds = 0;
  int64_t peerInstructions = 0, ourInstructions = 0;
  bool counted = true;
  for (auto _ : state) {
    const int64_t i0 = counter.Read();
    const double t0 = ProcessSeconds();
    if (!RenderWithLibxmp(song)) {
      state.SkipWithError("libxmp cannot load the song");
      return;
    }
    const double peer = ProcessSeconds() - t0;
    const int64_t i1 = counter.Read();
    const double ours = RenderWithQuillbox(song, path, kSeconds);
    const int64_t i2 = counter.Read();
    const double startUp = RenderWithQuillbox(song, path, 1);
    if (ours < 0 || startUp < 0) {
      state.SkipWithError("quillbox-render failed");
      return;
    }
    state.SetIterationTime(ours);
    peerSeconds += peer;
    ourSeconds += ours;
    // The music alone: a one-second render's start-up, load and second taken off, the rest
    // scaled to the whole song.
    ourMusicSeconds += std::max(0.0, ours - startUp) * kSeconds / (kSeconds - 1);
    counted = counted && i0 >= 0 && i2 >= 0;
    peerInstructions += i1 - i0;
    ourInstructions += i2 - i1;
  }
  state.counters["libxmp_s"] = peerSeconds / static_cast<double>(state.iterations());
  state.counters["ours_s"] = ourSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = peerSeconds > 0 ? ourSeconds / peerSeconds : 0;
  state.counters["music_ratio"] = peerSeconds > 0 ? ourMusicSeconds / peerSeconds : 0;
  if (counted && peerInstructions > 0)
    state.counters["insn_ratio"] =
        static_cast<double>(ourInstructions) / static_cast<double>(peerInstructions);
}

BENCHMARK(BM_RenderAgainstLibxmp)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
