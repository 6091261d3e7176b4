// quillbox-letter on a 10,000-key letter (twelve minutes of replay, 50,000 frames): the page as
// PNG (meant to take under a second) and the replay as an animated GIF (under ten seconds).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host_tools/letter/letter_commands.h"
#include "host_tools/letter/letter_options.h"

namespace {
using namespace host_tools;

namespace fs = std::filesystem;

constexpr int kKeys = 10000;

// Words in lines of about 65 characters, an ink change now and then, Esc at the end: the page
// fills and scrolls as a long letter does.
fs::path WriteLetter(const fs::path& folder) {
  const char* const words[] = {"dear", "friend", "the", "music", "plays", "while", "stars",
                               "fly",  "past",   "my",  "quill", "and",   "ink",   "winter"};
  std::mt19937 random(10000);
  std::vector<uint8_t> bytes;
  int column = 0;
  while (bytes.size() < 2 * (kKeys - 1)) {
    const std::string word = std::string(words[random() % std::size(words)]) + " ";
    for (char c : word) bytes.insert(bytes.end(), {0x1E, static_cast<uint8_t>(c)});
    column += static_cast<int>(word.size());
    if (column > 65) {
      bytes.insert(bytes.end(), {28, 13});
      column = 0;
    }
    if (random() % 50 == 0) bytes.insert(bytes.end(), {static_cast<uint8_t>(59 + random() % 6), 0});
  }
  bytes.resize(2 * (kKeys - 1));
  bytes.insert(bytes.end(), {1, 27});
  const fs::path letter = folder / "long.ltr";
  std::ofstream(letter, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return letter;
}

void Export(benchmark::State& state, LetterCommand command, const char* out) {
  const fs::path folder =
      fs::temp_directory_path() / ("qbx_letter_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  LetterOptions options;
  options.command = command;
  options.letter = WriteLetter(folder).string();
  options.out = (folder / out).string();
  // The data file is found in the current folder.
  const fs::path here = fs::current_path();
  fs::current_path(QUILLBOX_BINARY_DIR);
  for (auto _ : state)
    if (RunExport(options) != 0) state.SkipWithError("the export failed");
  fs::current_path(here);
  std::error_code error;
  state.counters["MB"] = static_cast<double>(fs::file_size(options.out, error)) / 1e6;
  fs::remove_all(folder);
}

void BM_PngOf10000KeyLetter(benchmark::State& state) {
  Export(state, LetterCommand::kPng, "long.png");
}
BENCHMARK(BM_PngOf10000KeyLetter)->Unit(benchmark::kSecond)->Iterations(1);

void BM_GifOf10000KeyLetter(benchmark::State& state) {
  Export(state, LetterCommand::kGif, "long.gif");
}
BENCHMARK(BM_GifOf10000KeyLetter)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
