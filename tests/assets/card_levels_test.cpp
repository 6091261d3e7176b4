// Every built song through every card model, rendered by quillbox-render: by default each model
// plays a song as loud as the others (EBU R128 integrated loudness, libebur128), and
// --card-level as-card gives each card's own mixer level.
#include <ebur128.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/wav_levels.h"
#include "tests/support/built_songs.h"
#include "tests/support/spawn.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 30;

struct Card {
  const char* name;
  const char* options;  // of quillbox-render
};
const Card kCards[] = {{"sb2", "--player sb --card sb2"},
                       {"sbpro", "--player sb --card sbpro"},
                       {"sb16", "--player sb --card sb16"},
                       {"gus", "--player gus"}};

// Integrated loudness in LUFS of 30 s of the song through the card; -HUGE_VAL when the render
// failed or was silent.
double Loudness(const fs::path& song, const std::string& options, const fs::path& wav) {
  const std::string command = std::string("'") + QUILLBOX_BINARY_DIR + "/quillbox-render' '" +
                              song.string() + "' '" + wav.string() + "' " + options +
                              " --seconds " + std::to_string(kSeconds) + " 2>/dev/null";
  if (testkit::RunShell(command) != 0) return -HUGE_VAL;
  const WavLevels levels = ReadWav(wav);
  fs::remove(wav);
  if (levels.channels != 2 || levels.samples.empty()) return -HUGE_VAL;
  ebur128_state* meter = ebur128_init(2, static_cast<unsigned>(levels.rate), EBUR128_MODE_I);
  if (meter == nullptr) return -HUGE_VAL;
  ebur128_add_frames_short(meter, levels.samples.data(), levels.samples.size() / 2);
  double lufs = -HUGE_VAL;
  if (ebur128_loudness_global(meter, &lufs) != EBUR128_SUCCESS) lufs = -HUGE_VAL;
  ebur128_destroy(&meter);
  return lufs;
}

bool EightChannels(const fs::path& module) {
  std::ifstream in(module, std::ios::binary);
  char tag[4] = {};
  in.seekg(1080);
  in.read(tag, 4);
  return std::string(tag, 4) == "8CHN";
}

class CardLevels : public testing::TestWithParam<BuiltSong> {
 protected:
  fs::path Work() const {
    return fs::temp_directory_path() /
           ("qbx_card_levels_" + GetParam().name + "_" + std::to_string(getpid()));
  }
  void SetUp() override { fs::create_directories(Work()); }
  void TearDown() override { fs::remove_all(Work()); }
};

TEST_P(CardLevels, EveryModelPlaysTheSongAsLoudAsTheOthers) {
  const BuiltSong& song = GetParam();
  std::vector<std::future<double>> renders;
  for (const Card& card : kCards)
    renders.push_back(std::async(std::launch::async, Loudness, song.module, card.options,
                                 Work() / (std::string(card.name) + ".wav")));
  std::vector<double> lufs;
  std::ostringstream table;
  for (size_t i = 0; i < renders.size(); ++i) {
    lufs.push_back(renders[i].get());
    table << kCards[i].name << " " << lufs.back() << " LUFS\n";
    RecordProperty(std::string(kCards[i].name) + "_lufs", std::to_string(lufs.back()));
    ASSERT_GT(lufs.back(), -70.0) << kCards[i].name << " did not render\n" << table.str();
  }
  // The Sound Blaster models among themselves; the UltraSound beside them, except on a song of
  // eight channels, which the Sound Blaster's player mixes at half the level each into its
  // 8-bit stream while the UltraSound plays every voice at its own (6 LU more).
  const auto [quietestSb, loudestSb] = std::minmax_element(lufs.begin(), lufs.begin() + 3);
  EXPECT_LE(*loudestSb - *quietestSb, 2.0) << table.str();
  const double gap = lufs[3] - (*quietestSb + *loudestSb) / 2;
  if (EightChannels(song.module)) {
    EXPECT_NEAR(gap, 6.0, 2.0) << table.str();
  } else {
    EXPECT_LE(std::fabs(gap), 1.0) << table.str();
  }
}

INSTANTIATE_TEST_SUITE_P(Songs, CardLevels, testing::ValuesIn(BuiltSongs()),
                         [](const auto& param) { return BuiltSongName(param.param); });

// --card-level as-card: each model at its own mixer's level with the player's settings, the
// matched level less what the host made up for.
TEST(CardLevelAsCard, EachModelPlaysAtItsOwnMixersLevel) {
  const fs::path work =
      fs::temp_directory_path() / ("qbx_card_as_card_" + std::to_string(getpid()));
  fs::create_directories(work);
  const fs::path song = fs::path(QUILLBOX_BINARY_DIR) / "Datamod.QBX";
  struct Case {
    const char* card;
    double madeUpDb;
  };
  const Case cases[] = {{"sb2", -3.0}, {"sbpro", 4.0}, {"sb16", 18.0}};
  for (const Case& c : cases) {
    const std::string options = std::string("--player sb --card ") + c.card;
    auto matched =
        std::async(std::launch::async, Loudness, song, options, work / (c.card + std::string("m")));
    const double asCard = Loudness(song, options + " --card-level as-card", work / c.card);
    EXPECT_NEAR(matched.get() - asCard, c.madeUpDb, 0.3) << c.card;
  }
  fs::remove_all(work);
}

}  // namespace
