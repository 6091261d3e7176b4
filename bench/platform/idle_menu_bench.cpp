// One minute of the main menu headless (4,206 frames of 70.086 Hz), the whole built program in a
// child process, for each answer to the sound question. The counter "x_real_time" is how many
// times faster than real time the minute ran (budget: 500 or more); the processor time of the
// run, start-up included, is the benchmark's time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kMenuFrames = 4206;

fs::path Drive() {
  static const fs::path drive = [] {
    const fs::path dir = fs::temp_directory_path() / ("qbx_idle_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::error_code ignored;
    for (const char* file : {"Datafile.qbx", "Datamod.QBX"})
      fs::copy_file(fs::path(QUILLBOX_BINARY_DIR) / file, dir / file,
                    fs::copy_options::overwrite_existing, ignored);
    return dir;
  }();
  return drive;
}

// Processor seconds of a headless run of the program, or -1 when it could not run.
double RunMenu(const std::string& answer) {
  const fs::path keys = Drive().parent_path() / ("qbx_idle_" + answer + ".txt");
  std::ofstream(keys) << "key " << answer << "\nwait 60\nkey Space\nwait " << kMenuFrames + 100
                      << "\n";
  const std::string program = std::string(QUILLBOX_BINARY_DIR) + "/quillbox";
  const std::string frames = std::to_string(kMenuFrames + 60);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execl(program.c_str(), program.c_str(), "--headless", "--seed", "7", "--drive-c",
          Drive().c_str(), "--keys", keys.c_str(), "--max-frames", frames.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // The frame limit ends the run with exit code 3.
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 3)
    return -1;
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void BM_IdleMenuMinute(benchmark::State& state) {
  const char* answers[] = {"S", "G", "N"};
  const std::string answer = answers[state.range(0)];
  state.SetLabel(answer == "S" ? "Sound Blaster" : answer == "G" ? "UltraSound" : "no sound");
  double total = 0;
  for (auto _ : state) {
    const double seconds = RunMenu(answer);
    if (seconds < 0) {
      state.SkipWithError("the program did not run (build it and its data files first)");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["x_real_time"] = 60.0 * static_cast<double>(state.iterations()) / total;
}
BENCHMARK(BM_IdleMenuMinute)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
