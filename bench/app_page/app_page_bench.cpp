// quillbox.html at the idle menu with the Sound Blaster's music, in headless Chromium
// (tests/browser/app_driver.js idle): the page's size (page_kb), the time from opening the file to
// the program's first frame (load_ms), the main thread's busy share over 10 s (main_thread_share;
// the worklet's own thread is not counted) and the frames a second. Chromium here composites in
// software; a loaded machine stretches every task, so note the load with the numbers.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

double Field(const std::string& json, const std::string& name) {
  const size_t at = json.find("\"" + name + "\":");
  return at == std::string::npos ? -1 : std::atof(json.c_str() + at + name.size() + 3);
}

void BM_PageAtTheMenuWithMusic(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path page = fs::path(QUILLBOX_BINARY_DIR) / "quillbox.html";
  const fs::path log = fs::temp_directory_path() / "qbx_app_page_bench.txt";
  std::string said;
  for (auto _ : state) {
    const int status = std::system(("node '" + std::string(QUILLBOX_SOURCE_DIR) +
                                    "/tests/browser/app_driver.js' idle '" + page.string() +
                                    "' 10 > '" + log.string() + "' 2>&1")
                                       .c_str());
    std::ifstream in(log);
    said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said.clear();
  }
  std::error_code error;
  fs::remove(log, error);
  if (said.empty()) {
    state.SkipWithError("the page did not reach its menu");
    return;
  }
  state.counters["page_kb"] = static_cast<double>(fs::file_size(page, error)) / 1024;
  state.counters["load_ms"] = Field(said, "loadMs");
  state.counters["main_thread_share"] = Field(said, "share");
  state.counters["fps"] = Field(said, "fps");
}
BENCHMARK(BM_PageAtTheMenuWithMusic)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
