// The default song through libopenmpt, an independent MOD player: its length, that it comes
// back to its start for ever, and that the moment of the jump back is quiet.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>

namespace {

constexpr int kRate = 22050;

std::vector<char> SongBytes() {
  std::ifstream in(std::filesystem::path(QUILLBOX_BINARY_DIR) / "Datamod.QBX", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

TEST(DefaultSongPlayback, LastsOneToTwoMinutesAndLoops) {
  const auto bytes = SongBytes();
  openmpt::module mod(bytes);
  EXPECT_EQ(mod.get_num_channels(), 4);
  const double length = mod.get_duration_seconds();
  EXPECT_GE(length, 60.0);
  EXPECT_LE(length, 120.0);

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

  // Before the jump back everything has faded, so no note is cut there.
  const double body = Rms(audio, 0, loop);
  EXPECT_LT(Rms(audio, loop - kRate / 4, loop - kStep), body / 8);
  float tail = 0;
  for (size_t i = loop - kRate / 100; i < loop - kStep; ++i)
    tail = std::max(tail, std::abs(audio[i]));
  EXPECT_LT(tail, std::abs(peak) / 10);
  // And what follows is the song's start again.
  openmpt::module fresh(bytes);
  const auto first = Render(fresh, 4);
  EXPECT_NEAR(Rms(audio, loop + kRate, loop + 3 * kRate), Rms(first, kRate, 3 * kRate), 0.01);
}

}  // namespace
