// What the user hears at a start, a change of song and the exit, on every card: no step of the
// card's resting level. The whole program plays the default song, changes to two songs of MUSIC
// and exits; the card's resets (the port log says when) mark the changes and the exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/program_run.h"
#include "tests/integration/wav_levels.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPitHz = 1193182.0;

struct CardCase {
  const char* name;
  const char* key;  // at the sound question
  std::vector<std::string> options;
  // A reset of the card: the port written and the value, and for the UltraSound the register
  // selected just before.
  const char* resetLine;
};
void PrintTo(const CardCase& c, std::ostream* out) {
  *out << c.name;
}

// The seconds of every reset in the port log.
std::vector<double> ResetTimes(const fs::path& log, const std::string& resetLine) {
  std::ifstream in(log);
  std::vector<double> times;
  std::string line, previous;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double ticks = 0;
    std::string rest;
    fields >> ticks;
    std::getline(fields, rest);
    if (previous + "|" + rest == resetLine || rest == resetLine) times.push_back(ticks / kPitHz);
    previous = rest;
  }
  return times;
}

// Largest magnitude of either side from `from` to `to` seconds.
double PeakBetween(const WavLevels& wav, double from, double to) {
  const auto first = static_cast<size_t>(std::max(0.0, from) * wav.rate) * 2;
  const auto last = std::min(wav.samples.size(), static_cast<size_t>(to * wav.rate) * 2);
  double peak = 0;
  for (size_t i = first; i < last; ++i) peak = std::max(peak, std::fabs(double(wav.samples[i])));
  return peak;
}

// The largest mean of either side over 20 ms, from `from` to `to` seconds: a standing level.
double LargestOffset(const WavLevels& wav, double from, double to) {
  const auto window = static_cast<size_t>(0.02 * wav.rate);
  double largest = 0;
  for (double at = from; at + 0.02 <= to; at += 0.005) {
    const auto first = static_cast<size_t>(at * wav.rate);
    if ((first + window) * 2 > wav.samples.size()) break;
    for (size_t side = 0; side < 2; ++side) {
      double sum = 0;
      for (size_t i = first; i < first + window; ++i) sum += wav.samples[2 * i + side];
      largest = std::max(largest, std::fabs(sum / static_cast<double>(window)));
    }
  }
  return largest;
}

// The 99.9th percentile of the magnitudes from `from` seconds on: the music's loudest.
double Percentile999(const WavLevels& wav, double from) {
  std::vector<int> magnitudes;
  for (size_t i = static_cast<size_t>(from * wav.rate) * 2; i < wav.samples.size(); ++i)
    magnitudes.push_back(std::abs(int(wav.samples[i])));
  if (magnitudes.empty()) return 0;
  const size_t at = magnitudes.size() * 999 / 1000;
  std::nth_element(magnitudes.begin(), magnitudes.begin() + static_cast<ptrdiff_t>(at),
                   magnitudes.end());
  return magnitudes[at];
}

class SongChange : public IntegrationRun, public ::testing::WithParamInterface<CardCase> {};

TEST_P(SongChange, NoStepOfTheCardsLevelAtAStartAChangeOfSongOrTheExit) {
  const CardCase& c = GetParam();
  fs::create_directories(Drive() / "MUSIC");
  for (const char* song : {"EVENING.MOD", "PIXELS.MOD"})
    fs::copy_file(fs::path(QUILLBOX_BINARY_DIR) / "MUSIC" / song, Drive() / "MUSIC" / song);
  // The chooser opens on C:\ (its one entry is MUSIC), then lists ".", "..", EVENING, PIXELS.
  std::string script = std::string("key ") + c.key + "\nwait 60\nkey Space\nwait 200\n";
  for (int song = 0; song < 2; ++song) {
    script += MenuDownTo(4) + "key Enter\nwait 30\nkey Enter\nwait 30\n";
    for (int down = 0; down < 2 + song; ++down) script += "key Down\nwait 1\n";
    script += "key Enter\nwait 250\n";
  }
  script += ExitFromMenu();
  std::vector<std::string> options = c.options;
  options.insert(options.end(),
                 {"--audio-out", (Work() / "mixed.wav").string(), "--io-log",
                  (Work() / "ports.log").string(), "--io-log-ports", "220-22F,340-34F"});
  const ProgramRun result = Run(script, options);
  ASSERT_EQ(result.exitCode, 0) << result.output;

  const WavLevels wav = ReadWav(Work() / "mixed.wav");
  ASSERT_EQ(wav.channels, 2);
  const double loudest = Percentile999(wav, 1.5);
  ASSERT_GT(loudest, 1000) << "the songs are not heard";
  // The start (the card's detection and the first song, in the first second and a half), then
  // the 200 ms after each reset that follows: two changes of song and the exit.
  std::vector<std::pair<double, double>> stretches = {{0.0, 1.5}};
  for (double t : ResetTimes(Work() / "ports.log", c.resetLine))
    if (t > 1.5 && t > stretches.back().first + 1.0) stretches.emplace_back(t, t + 0.2);
  ASSERT_EQ(stretches.size(), 4u) << result.output;
  for (const auto& [from, to] : stretches) {
    // A step of the card's level shows as a pulse over the music and an offset dying away; a
    // song's own start may pass its 99.9th percentile by a little, a bass note leaves a little.
    EXPECT_LE(PeakBetween(wav, from, to), loudest * 1.41) << c.name << " at " << from << " s";
    EXPECT_LE(LargestOffset(wav, from, to), loudest * 0.3) << c.name << " at " << from << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, SongChange,
    ::testing::Values(CardCase{"SoundBlaster2", "S", {"--sb-card", "sb2"}, " W8 226 1"},
                      CardCase{"SoundBlasterPro", "S", {"--sb-card", "sbpro"}, " W8 226 1"},
                      CardCase{"SoundBlaster16", "S", {"--sb-card", "sb16"}, " W8 226 1"},
                      CardCase{"UltraSound", "G", {}, " W8 343 4C| W8 345 0"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
