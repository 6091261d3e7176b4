// The DOS layer over a folder of 10,000 long host names: listing it through find-first/next and
// opening one file in it. Each must stay well under 0.2 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace {
namespace fs = std::filesystem;

constexpr int kNames = 10000;

// A drive whose folder BIG holds kNames files under long names that share their first eight
// characters, so every one needs an alias of the same stem, and one letter under an 8.3 name.
class BigFolder {
 public:
  BigFolder() : root_(fs::temp_directory_path() / ("qbx_dos_bench_" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "big");
    for (int i = 0; i < kNames; ++i)
      std::ofstream(root_ / "big" /
                    ("letter to my friend number " + std::to_string(i) + ".letter"));
    std::ofstream(root_ / "big" / "MINE.LTR");
    config_.driveC = root_.string();
    dos_ = std::make_unique<platform::Dos>(config_, memory_.data());
  }
  ~BigFolder() { fs::remove_all(root_); }
  BigFolder(const BigFolder&) = delete;
  BigFolder& operator=(const BigFolder&) = delete;

  platform::Dos& dos() { return *dos_; }

 private:
  fs::path root_;
  platform::MachineConfig config_;
  std::vector<uint8_t> memory_ = std::vector<uint8_t>(640 * 1024);
  std::unique_ptr<platform::Dos> dos_;
};

BigFolder& Folder() {
  static BigFolder folder;
  return folder;
}

void BM_ListBigFolder(benchmark::State& state) {
  platform::Dos& dos = Folder().dos();
  for (auto _ : state) {
    int names = 0;
    pc::FindData found;
    for (int rc = dos.FindFirst("C:\\BIG\\*.*", 0x30, found); rc == 0; rc = dos.FindNext(found))
      ++names;
    if (names != kNames + 3) state.SkipWithError("the folder was not listed in full");
  }
}
BENCHMARK(BM_ListBigFolder)->Unit(benchmark::kMillisecond);

// path: an alias (found in a listing of the folder) or a short name (found without one).
void BM_OpenInBigFolder(benchmark::State& state, const char* path) {
  platform::Dos& dos = Folder().dos();
  for (auto _ : state) {
    const pc::FileHandle file = dos.Open(path, pc::OpenMode::kRead);
    if (file == pc::kNoFile) state.SkipWithError("the file did not open");
    dos.Close(file);
  }
}
BENCHMARK_CAPTURE(BM_OpenInBigFolder, Alias, "C:\\BIG\\LETT~500.LET")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenInBigFolder, ShortName, "C:\\BIG\\MINE.LTR")
    ->Unit(benchmark::kMillisecond);

// The composer's new letter: a name that is taken nowhere in the folder.
void BM_CreateNewInBigFolder(benchmark::State& state) {
  platform::Dos& dos = Folder().dos();
  for (auto _ : state) {
    pc::FileHandle file = pc::kNoFile;
    if (dos.CreateNew("C:\\BIG\\NEW.LTR", file) != 0) state.SkipWithError("no new file");
    dos.Close(file);
    state.PauseTiming();
    std::filesystem::remove(dos.Resolve("C:\\BIG\\NEW.LTR"));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateNewInBigFolder)->Unit(benchmark::kMillisecond);

}  // namespace
