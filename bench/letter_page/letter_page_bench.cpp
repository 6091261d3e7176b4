// The letter page of a one-minute letter (841 keys) with the Sound Blaster's music: how long
// quillbox-letter html takes and how large the page is (counter page_kb); then in headless
// Chromium (tests/browser/page_driver.js) the time from opening the file to the first frame on
// the canvas (load_ms) and the main thread's busy share while it plays at 1x with sound
// (main_thread_share; the worklet's own thread is not counted). On this machine: 0.2 s and
// 595 KB; 0.57 s to the first frame; a fifth of the main thread while it plays.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMinuteKeys = 841;  // 841 x 5 frames of 70.086 Hz: 60.0 s

struct Work {
  fs::path folder = fs::temp_directory_path() / ("qbx_pagebench_" + std::to_string(::getpid()));
  Work() {
    fs::create_directories(folder);
    const char* const words[] = {"dear", "friend", "the", "music", "plays", "while", "stars"};
    std::mt19937 random(841);
    std::vector<char> bytes;
    while (bytes.size() < 2 * kMinuteKeys) {
      for (const char c : std::string(words[random() % std::size(words)]) + " ")
        bytes.insert(bytes.end(), {0x1E, c});
      if (random() % 10 == 0) bytes.insert(bytes.end(), {28, 13});
    }
    bytes.resize(2 * kMinuteKeys);
    std::ofstream(folder / "minute.ltr", std::ios::binary).write(bytes.data(), bytes.size());
  }
  ~Work() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // Runs a shell command in the folder; its output, empty when it failed.
  std::string Run(const std::string& command) const {
    const fs::path log = folder / "log.txt";
    const int status = std::system(
        ("cd '" + folder.string() + "' && " + command + " > '" + log.string() + "' 2>&1").c_str());
    std::ifstream in(log);
    const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : std::string();
  }
};

const Work& TheWork() {
  static const Work work;
  return work;
}

double Field(const std::string& json, const std::string& name) {
  const size_t at = json.find("\"" + name + "\":");
  return at == std::string::npos ? -1 : std::atof(json.c_str() + at + name.size() + 3);
}

void BM_PageOfAMinuteLetter(benchmark::State& state) {
  const Work& work = TheWork();
  for (auto _ : state) {
    if (work.Run(std::string("'") + QUILLBOX_BINARY_DIR +
                 "/quillbox-letter' html minute.ltr minute.html --player sb")
            .empty() &&
        !fs::exists(work.folder / "minute.html"))
      state.SkipWithError("quillbox-letter html failed");
  }
  std::error_code error;
  state.counters["page_kb"] =
      static_cast<double>(fs::file_size(work.folder / "minute.html", error)) / 1024;
}
BENCHMARK(BM_PageOfAMinuteLetter)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PageLoadsAndPlaysInChromium(benchmark::State& state) {
  const Work& work = TheWork();
  std::string said;
  for (auto _ : state)
    said = work.Run(std::string("node '") + QUILLBOX_SOURCE_DIR +
                    "/tests/browser/page_driver.js' measure minute.html 10");
  if (said.empty()) {
    state.SkipWithError("the page did not load and play (run BM_PageOfAMinuteLetter first)");
    return;
  }
  state.counters["load_ms"] = Field(said, "loadMs");
  state.counters["main_thread_share"] = Field(said, "share");
  state.counters["frames_in_10s"] = Field(said, "frame");
}
BENCHMARK(BM_PageLoadsAndPlaysInChromium)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
