// quillbox-letter on a 10,000-key letter (twelve minutes of replay, 50,000 frames): the page as
// PNG (meant to take under a second) and the replay as an animated GIF, 17.2 MB. With giflib's
// encoder and a fill per pixel the GIF took 12-14 s on one core and 131.9 G instructions under
// callgrind; with our LZW encoder, which matches runs of the transparent entry a run at a time,
// 2.5-3.3 s and 22.2 G (the same bytes). Measured on a busy 15-core machine, one core given:
// taskset -c 1 (time) and valgrind --tool=callgrind (instructions) in front of
// build/release/bench/host_tools/letter_tool_bench --benchmark_filter=GifOf10000.
// And each export of a one-minute letter (841 keys) on the default letterhead, for the README's
// sizes a minute: the GIF 1.3 MB; the WebM 12.2 MB; the MP4 7.6 MB, in 27 s on one core (over
// twice real time); at scale 1 6.1 MB; without stars 3.2 MB.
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

constexpr int kLongKeys = 10000;
constexpr int kMinuteKeys = 841;  // 841 x 5 frames of 70.086 Hz: 60.0 s

// Words in lines of about 65 characters, an ink change now and then, Esc at the end: the page
// fills and scrolls as a long letter does.
fs::path WriteLetter(const fs::path& folder, int keys) {
  const char* const words[] = {"dear", "friend", "the", "music", "plays", "while", "stars",
                               "fly",  "past",   "my",  "quill", "and",   "ink",   "winter"};
  std::mt19937 random(10000);
  std::vector<uint8_t> bytes;
  int column = 0;
  while (bytes.size() < 2 * static_cast<size_t>(keys - 1)) {
    const std::string word = std::string(words[random() % std::size(words)]) + " ";
    for (char c : word) bytes.insert(bytes.end(), {0x1E, static_cast<uint8_t>(c)});
    column += static_cast<int>(word.size());
    if (column > 65) {
      bytes.insert(bytes.end(), {28, 13});
      column = 0;
    }
    if (random() % 50 == 0) bytes.insert(bytes.end(), {static_cast<uint8_t>(59 + random() % 6), 0});
  }
  bytes.resize(2 * static_cast<size_t>(keys - 1));
  bytes.insert(bytes.end(), {1, 27});
  const fs::path letter = folder / ("letter" + std::to_string(keys) + ".ltr");
  std::ofstream(letter, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return letter;
}

void Export(benchmark::State& state, LetterOptions options, int keys, const char* out) {
  const fs::path folder =
      fs::temp_directory_path() / ("qbx_letter_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  options.letter = WriteLetter(folder, keys).string();
  options.out = (folder / out).string();
  // The data file is found in the current folder.
  const fs::path here = fs::current_path();
  fs::current_path(QUILLBOX_BINARY_DIR);
  for (auto _ : state)
    if (RunExport(options) != 0) state.SkipWithError("the export failed");
  fs::current_path(here);
  std::error_code error;
  const double megabytes = static_cast<double>(fs::file_size(options.out, error)) / 1e6;
  state.counters["MB"] = megabytes;
  // The film's hold is left out of the minute: 3 s at the end of each.
  const double minutes = keys * 5 / 70.086 / 60;
  state.counters["MB_per_min"] = megabytes / minutes;
  fs::remove_all(folder);
}

LetterOptions Command(LetterCommand command, int scale = 1) {
  LetterOptions options;
  options.command = command;
  options.scale = scale;
  options.hold = 0;
  return options;
}

void BM_PngOf10000KeyLetter(benchmark::State& state) {
  Export(state, Command(LetterCommand::kPng), kLongKeys, "long.png");
}
BENCHMARK(BM_PngOf10000KeyLetter)->Unit(benchmark::kSecond)->Iterations(1);

void BM_GifOf10000KeyLetter(benchmark::State& state) {
  Export(state, Command(LetterCommand::kGif), kLongKeys, "long.gif");
}
BENCHMARK(BM_GifOf10000KeyLetter)->Unit(benchmark::kSecond)->Iterations(1);

void BM_GifOfAMinute(benchmark::State& state) {
  Export(state, Command(LetterCommand::kGif), kMinuteKeys, "minute.gif");
}
BENCHMARK(BM_GifOfAMinute)->Unit(benchmark::kSecond)->Iterations(1);

void BM_WebmOfAMinute(benchmark::State& state) {
  Export(state, Command(LetterCommand::kVideo, 2), kMinuteKeys, "minute.webm");
}
BENCHMARK(BM_WebmOfAMinute)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Mp4OfAMinute(benchmark::State& state) {
  Export(state, Command(LetterCommand::kVideo, 2), kMinuteKeys, "minute.mp4");
}
BENCHMARK(BM_Mp4OfAMinute)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Mp4OfAMinuteAtScale1(benchmark::State& state) {
  Export(state, Command(LetterCommand::kVideo, 1), kMinuteKeys, "minute.mp4");
}
BENCHMARK(BM_Mp4OfAMinuteAtScale1)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Mp4OfAMinuteWithoutStars(benchmark::State& state) {
  LetterOptions options = Command(LetterCommand::kVideo, 2);
  options.noStars = true;
  Export(state, options, kMinuteKeys, "minute.mp4");
}
BENCHMARK(BM_Mp4OfAMinuteWithoutStars)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
