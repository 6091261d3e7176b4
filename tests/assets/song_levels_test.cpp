// Every song the build makes, rendered through each player with quillbox-render: on the same
// player no song is more than 6 dB louder than another, so changing songs never startles; and
// each song of MUSIC rises and falls, a quieter section against a louder one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/wav_levels.h"
#include "tests/support/built_songs.h"
#include "tests/support/spawn.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSeconds = 60;  // every song's pass is at least this long
constexpr double kSettle = 5;    // the start (and the UltraSound's fade-in) is left out

// The song through `player` for `seconds`, as WAV; false when the render failed.
bool Render(const fs::path& song, const std::string& player, const fs::path& wav, int seconds) {
  const std::string command = std::string("'") + QUILLBOX_BINARY_DIR + "/quillbox-render' '" +
                              song.string() + "' '" + wav.string() + "' --player " + player +
                              " --seconds " + std::to_string(seconds) + " 2>/dev/null";
  return testkit::RunShell(command) == 0;
}

// Root mean square of both channels together, each less its mean, from kSettle on; 0 when the
// render failed.
double RenderedLevel(const fs::path& song, const std::string& player, const fs::path& wav) {
  if (!Render(song, player, wav, static_cast<int>(kSeconds))) return 0;
  const WavLevels wav_levels = ReadWav(wav);
  if (wav_levels.channels < 1 || wav_levels.rate <= 0) return 0;
  const size_t channels = static_cast<size_t>(wav_levels.channels);
  const size_t from = static_cast<size_t>(kSettle * wav_levels.rate) * channels;
  const size_t to = wav_levels.samples.size();
  if (to <= from) return 0;
  std::vector<double> mean(channels, 0);
  for (size_t i = from; i < to; ++i) mean[i % channels] += wav_levels.samples[i];
  for (double& m : mean) m /= static_cast<double>((to - from) / channels);
  double sum = 0;
  for (size_t i = from; i < to; ++i) {
    const double v = wav_levels.samples[i] - mean[i % channels];
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(to - from));
}

class SongLevels : public testing::TestWithParam<const char*> {};

TEST_P(SongLevels, StayWithinSixDecibelsOfEachOther) {
  const std::string player = GetParam();
  const fs::path dir =
      fs::temp_directory_path() / ("qbx_levels_" + player + "_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const auto songs = BuiltSongs();
  ASSERT_GE(songs.size(), 5u);
  std::vector<std::future<double>> renders;
  for (const auto& song : songs) {
    renders.push_back(std::async(std::launch::async, RenderedLevel, song.module, player,
                                 dir / (song.name + ".wav")));
  }
  std::vector<double> decibels;
  std::ostringstream table;
  for (size_t i = 0; i < songs.size(); ++i) {
    const double level = renders[i].get();
    EXPECT_GT(level, 0) << songs[i].name << " did not render";
    decibels.push_back(20 * std::log10(std::max(level, 1e-3) / 32768));
    table << songs[i].name << " " << decibels.back() << " dB\n";
    RecordProperty(songs[i].name + "_dbfs", std::to_string(decibels.back()));
  }
  fs::remove_all(dir);
  const auto [quietest, loudest] = std::minmax_element(decibels.begin(), decibels.end());
  EXPECT_LE(*loudest - *quietest, 6.0) << table.str();
}

// Over a pass (the longest is under 100 s), the loudest six seconds of each song in MUSIC against
// its quietest: a second section that changes the level by 4 dB or more.
TEST_P(SongLevels, EverySongInMusicRisesAndFallsByFourDecibels) {
  const std::string player = GetParam();
  constexpr int kPass = 100;
  constexpr double kWindow = 6;
  const fs::path dir =
      fs::temp_directory_path() / ("qbx_contrast_" + player + "_" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const auto& song : BuiltSongs()) {
    if (song.name == "Datamod") continue;
    const fs::path wav = dir / (song.name + ".wav");
    ASSERT_TRUE(Render(song.module, player, wav, kPass)) << song.name;
    const WavLevels levels = ReadWav(wav);
    double loudest = -1e9, quietest = 1e9;
    for (double at = kSettle; at + kWindow <= levels.Seconds(); at += 1) {
      const double db = 20 * std::log10(std::max(levels.Rms(at, at + kWindow), 1e-3) / 32768);
      loudest = std::max(loudest, db);
      quietest = std::min(quietest, db);
    }
    EXPECT_GE(loudest - quietest, 4.0) << song.name << " from " << quietest << " to " << loudest;
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Players, SongLevels, testing::Values("sb", "gus"),
                         [](const testing::TestParamInfo<const char*>& param_info) {
                           return std::string(param_info.param);
                         });

}  // namespace
