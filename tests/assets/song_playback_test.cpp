// Every song the build makes through libopenmpt, an independent MOD player: a pass of a minute or
// more, a song that comes back to its start for ever, and no gap where it does; and libxmp, a
// second one, that reads the file as the same kind of MOD and finds the same length.
#include <gtest/gtest.h>

#include <xmp.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

#include "tests/support/built_songs.h"

namespace {

constexpr int kRate = 22050;

std::vector<float> Render(openmpt::module& mod, double seconds) {
  std::vector<float> out(static_cast<size_t>(seconds * kRate));
  size_t done = 0;
  while (done < out.size()) {
    const size_t n = mod.read(kRate, std::min<size_t>(4096, out.size() - done), out.data() + done);
    if (n == 0) break;
    done += n;
  }
  out.resize(done);
  return out;
}

double Rms(const std::vector<float>& v, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += v[i] * v[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

class SongPlayback : public testing::TestWithParam<BuiltSong> {};

TEST_P(SongPlayback, LastsAMinuteOrMoreAndLoopsWithoutAGap) {
  const auto bytes = ReadModuleBytes(GetParam().module);
  std::ostringstream log;
  openmpt::module mod(bytes, log);
  EXPECT_TRUE(mod.get_num_channels() == 4 || mod.get_num_channels() == 8);
  const double length = mod.get_duration_seconds();
  EXPECT_GE(length, 60.0);
  EXPECT_LE(length, 240.0);

  // Played on past its end in small steps, noting where it comes back to the first position.
  mod.set_repeat_count(-1);
  constexpr size_t kStep = 16;
  const int last_order = mod.get_num_orders() - 1;
  std::vector<float> audio;
  size_t loop = 0;
  int order = 0;
  while (audio.size() < static_cast<size_t>((length + 8) * kRate)) {
    std::array<float, kStep> chunk{};
    const size_t n = mod.read(kRate, kStep, chunk.data());
    ASSERT_EQ(n, kStep) << "the song stopped";
    const int now = mod.get_current_order();
    if (loop == 0 && order == last_order && now == 0) loop = audio.size();
    order = now;
    audio.insert(audio.end(), chunk.begin(), chunk.end());
  }
  ASSERT_GT(loop, 0u) << "the song never came back to its start";
  EXPECT_NEAR(static_cast<double>(loop) / kRate, length, 0.5);

  const auto peak = *std::max_element(audio.begin(), audio.end(),
                                      [](float a, float b) { return std::abs(a) < std::abs(b); });
  EXPECT_LT(std::abs(peak), 0.9f) << "no clipping";

  // Around the jump back the music goes on: no tenth of a second within a second of it is much
  // quieter than the song as a whole (a song that fades to silence first would be).
  const double body = Rms(audio, 0, loop);
  const size_t tenth = kRate / 10;
  double quietest = body;
  for (size_t at = loop - kRate; at + tenth <= loop + kRate; at += tenth / 2)
    quietest = std::min(quietest, Rms(audio, at, at + tenth));
  EXPECT_GT(quietest, body / 8) << "a gap at the loop";
  // And what follows is the song's start again.
  openmpt::module fresh(bytes, log);
  const auto first = Render(fresh, 4);
  EXPECT_NEAR(Rms(audio, loop + kRate, loop + 3 * kRate), Rms(first, kRate, 3 * kRate), 0.01);
}

// libxmp takes a file with 00h at byte 951 for a Noisetracker module and plays it many times
// too long; with ProTracker's 7Fh there both players agree.
TEST_P(SongPlayback, LibxmpAndLibopenmptFindTheSameLength) {
  const auto bytes = ReadModuleBytes(GetParam().module);
  std::ostringstream log;
  const openmpt::module mod(bytes, log);
  const double openmpt_seconds = mod.get_duration_seconds();

  const xmp_context xmp = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(xmp, bytes.data(), static_cast<long>(bytes.size())), 0);
  ASSERT_EQ(xmp_start_player(xmp, kRate, 0), 0);
  xmp_frame_info info{};
  xmp_get_frame_info(xmp, &info);
  const double xmp_seconds = info.total_time / 1000.0;
  xmp_end_player(xmp);
  xmp_release_module(xmp);
  xmp_free_context(xmp);

  EXPECT_NEAR(xmp_seconds, openmpt_seconds, openmpt_seconds * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Songs, SongPlayback, testing::ValuesIn(BuiltSongs()),
                         [](const testing::TestParamInfo<BuiltSong>& param_info) {
                           return BuiltSongName(param_info.param);
                         });

}  // namespace
