// What a user leaves running: the idle menu with the music playing, in the real window under an
// X server of our own, 20 s of it and the processor it takes: the whole process (with Mesa's
// software GL, if the window uses it) and the program's own threads, as counters, with the pace,
// the pictures shown and the audio underruns from --stats. (The headless minute of the same menu
// is bench/platform's idle_menu_bench.)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/xvfb_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path Drive() {
  const fs::path drive = fs::temp_directory_path() / ("window_bench_" + std::to_string(::getpid()));
  fs::create_directories(drive);
  for (const char* name : {"Datafile.qbx", "Datamod.QBX"})
    fs::copy_file(fs::path(QUILLBOX_BINARY_DIR) / name, drive / name,
                  fs::copy_options::overwrite_existing);
  return drive;
}

// Clock ticks of CPU per thread of pid: {all, those not of Mesa's llvmpipe}.
std::pair<long, long> CpuTicks(pid_t pid) {
  long all = 0, own = 0;
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(tasks, ec)) {
    std::ifstream statFile(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), {});
    std::ifstream commFile(task.path() / "comm");
    std::string comm;
    std::getline(commFile, comm);
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    long utime = 0, stime = 0;
    // After the name: state and eleven fields, then utime and stime.
    if (std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld",
                    &utime, &stime) != 2)
      continue;
    all += utime + stime;
    if (comm.rfind("llvmpipe", 0) != 0) own += utime + stime;
  }
  return {all, own};
}

void BM_WindowIdleMenuCpu(benchmark::State& state, const char* card, const char* renderer) {
  XvfbSession x;
  if (!x.Start(1600, 1200, false)) {
    state.SkipWithError(x.why().c_str());
    return;
  }
  const fs::path drive = Drive();
  const fs::path log = drive.parent_path() / ("window_bench_log_" + std::to_string(::getpid()));
  std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
  if (*renderer) env.push_back(std::string("SDL_RENDER_DRIVER=") + renderer);
  for (auto _ : state) {
    const pid_t pid = x.Launch(
        {std::string(QUILLBOX_BINARY_DIR) + "/quillbox", "--drive-c", drive.string(), "--stats"},
        log.string(), env);
    const unsigned long window = x.WaitForWindow("Quillbox", std::chrono::seconds(10));
    if (!window) {
      state.SkipWithError("the window did not open");
      XvfbSession::Finish(pid, std::chrono::seconds(1));
      break;
    }
    x.Keys(window, {card});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x.Keys(window, {"space"});
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const auto before = CpuTicks(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(20));
    const auto after = CpuTicks(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::kill(pid, SIGTERM);
    XvfbSession::Finish(pid, std::chrono::seconds(10));
    const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
    state.counters["cpu_process_pct"] = 100.0 * (after.first - before.first) / hz / seconds;
    state.counters["cpu_own_threads_pct"] = 100.0 * (after.second - before.second) / hz / seconds;
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto at = text.find("quillbox: stats: wall ");
    double wall = 0, rate = 0;
    unsigned long long frames = 0, shown = 0, underruns = 0;
    if (at != std::string::npos &&
        std::sscanf(text.c_str() + at,
                    "quillbox: stats: wall %lf s, frames %llu (%lf/s), shown %llu, audio "
                    "underruns %llu",
                    &wall, &frames, &rate, &shown, &underruns) == 5) {
      state.counters["frames_per_s"] = rate;
      state.counters["shown_per_s"] = static_cast<double>(shown) / wall;
      state.counters["underruns"] = static_cast<double>(underruns);
    }
  }
  fs::remove(log);
  fs::remove_all(drive);
}
BENCHMARK_CAPTURE(BM_WindowIdleMenuCpu, sb, "s", "")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_WindowIdleMenuCpu, gus, "g", "")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_WindowIdleMenuCpu, sb_opengl, "s", "opengl")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
