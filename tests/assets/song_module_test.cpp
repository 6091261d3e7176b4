// The written module: the M.K. and 8CHN layouts byte for byte on small songs, and every song the
// build makes as both of Quillbox's players will read it. Also the qbx-song tool's outcomes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "assets/song/mod_writer.h"
#include "assets/song/song_parser.h"
#include "tests/support/built_songs.h"
#include "tests/support/spawn.h"

namespace qbx::song {
namespace {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& path) {
  const auto bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return b.at(at) * 256u + b.at(at + 1);
}

TEST(ModWriter, LaysOutHeaderPatternsAndSamples) {
  SongSource song;
  song.title = "Tune";
  song.order = {1, 0, 1};
  song.patterns.resize(2);
  song.patterns[1][2][3] = Cell{0x1AC, 19, 0xC, 0x20};  // row 2, channel 4
  std::vector<Sample> samples(2);
  samples[0] = Sample{"one", std::vector<int8_t>(100, -1), 64, 40, 60};
  samples[1] = Sample{"two", {1, 2, 3, 4}, 30, 0, 0};

  const auto mod = EncodeMod(song, samples);
  ASSERT_EQ(mod.size(), 1084u + 2 * 1024 + 104);
  EXPECT_EQ(std::string(mod.begin(), mod.begin() + 5), std::string("Tune\0", 5));
  EXPECT_EQ(std::string(mod.begin() + 20, mod.begin() + 23), "one");
  EXPECT_EQ(Word(mod, 42), 50u);  // length in words
  EXPECT_EQ(mod[44], 0);          // finetune
  EXPECT_EQ(mod[45], 64);
  EXPECT_EQ(Word(mod, 46), 20u);
  EXPECT_EQ(Word(mod, 48), 30u);
  EXPECT_EQ(Word(mod, 50 + 22), 2u);
  EXPECT_EQ(mod[50 + 25], 30);
  EXPECT_EQ(Word(mod, 50 + 26), 0u);
  EXPECT_EQ(Word(mod, 50 + 28), 1u) << "no loop is written as a loop of one word";
  EXPECT_EQ(Word(mod, 80 + 22), 0u) << "undefined samples are empty";
  EXPECT_EQ(mod[950], 3);
  EXPECT_EQ(mod[951], 0x7F) << "ProTracker's restart byte";
  EXPECT_EQ((std::vector<uint8_t>(mod.begin() + 952, mod.begin() + 956)),
            (std::vector<uint8_t>{1, 0, 1, 0}));
  EXPECT_EQ(std::string(mod.begin() + 1080, mod.begin() + 1084), "M.K.");
  const size_t cell = 1084 + 1024 + 2 * 16 + 3 * 4;
  EXPECT_EQ((std::vector<uint8_t>(mod.begin() + cell, mod.begin() + cell + 4)),
            (std::vector<uint8_t>{0x11, 0xAC, 0x3C, 0x20}));
  EXPECT_EQ(mod[1084 + 2048], 0xFF);
  EXPECT_EQ(mod[1084 + 2048 + 100], 1);
}

TEST(ModWriter, WritesAnEightChannelSongAs8chnWithEightCellsARow) {
  SongSource song;
  song.channels = 8;
  song.order = {0};
  song.patterns.resize(1);
  song.patterns[0][1][7] = Cell{428, 1, 0xF, 0x06};  // row 1, channel 8
  const auto mod = EncodeMod(song, {Sample{"s", std::vector<int8_t>(4, 5), 64, 0, 0}});
  ASSERT_EQ(mod.size(), 1084u + 2048 + 4);
  EXPECT_EQ(std::string(mod.begin() + 1080, mod.begin() + 1084), "8CHN");
  const size_t cell = 1084 + 32 + 7 * 4;
  EXPECT_EQ((std::vector<uint8_t>(mod.begin() + cell, mod.begin() + cell + 4)),
            (std::vector<uint8_t>{0x01, 0xAC, 0x1F, 0x06}));
  EXPECT_EQ(mod[1084 + 2048], 5);
}

// Every song the build makes (the default song and the shelf in MUSIC), as both of Quillbox's
// players will read it.
class BuiltSongModule : public testing::TestWithParam<BuiltSong> {
 protected:
  void SetUp() override {
    bytes = ReadModuleBytes(GetParam().module);
    ASSERT_GT(bytes.size(), 1084u);
    const std::string tag(bytes.begin() + 1080, bytes.begin() + 1084);
    channels = tag == "8CHN" ? 8 : 4;
    length = bytes[950];
    for (size_t i = 0; i < 128; ++i) patterns = std::max<size_t>(patterns, bytes[952 + i] + 1u);
    size_t sample_bytes = 0;
    for (size_t s = 0; s < 31; ++s) sample_bytes += 2 * Word(bytes, 42 + 30 * s);
    samples_at = bytes.size() - sample_bytes;
  }
  std::array<uint8_t, 4> CellAt(size_t pattern, size_t row, size_t channel) const {
    const size_t at = 1084 + (pattern * 64 + row) * channels * 4 + channel * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
  }
  std::vector<uint8_t> bytes;
  size_t channels = 4;
  size_t length = 0;
  size_t patterns = 0;
  size_t samples_at = 0;
};

TEST(SongShelf, HoldsFourSongsOrMoreEachFromItsOwnSource) {
  const auto songs = BuiltSongs();
  EXPECT_GE(songs.size(), 5u) << "the default song and four or more in MUSIC";
  for (const auto& song : songs) {
    EXPECT_TRUE(std::filesystem::exists(song.module)) << song.module;
    EXPECT_TRUE(std::filesystem::exists(song.source)) << song.source;
  }
}

TEST_P(BuiltSongModule, IsAModuleBothLoadersReadAlike) {
  const std::string tag(bytes.begin() + 1080, bytes.begin() + 1084);
  EXPECT_TRUE(tag == "M.K." || tag == "8CHN") << tag;
  if (GetParam().name == "Datamod") {
    EXPECT_EQ(tag, "M.K.") << "the default song stays at four channels";
  }
  EXPECT_GE(length, 1u);
  EXPECT_LE(length, 128u);
  // One player counts patterns from the order list, the other from the file size: they agree
  // only when the samples end the file right after whole patterns.
  const size_t pattern_size = 256 * channels;
  EXPECT_EQ(samples_at, 1084 + patterns * pattern_size);
  EXPECT_EQ((samples_at - 1083) / pattern_size, patterns);
  for (size_t s = 0; s < 31; ++s) {
    const size_t h = 20 + 30 * s;
    const uint32_t size = 2 * Word(bytes, h + 22), start = 2 * Word(bytes, h + 26),
                   loop = 2 * Word(bytes, h + 28);
    if (size == 0) continue;
    EXPECT_LE(size, 65534u) << "sample " << s + 1;
    EXPECT_GE(size, 22u) << "sample " << s + 1;
    EXPECT_EQ(bytes[h + 24], 0) << "finetune of sample " << s + 1;
    EXPECT_LE(bytes[h + 25], 64) << "volume of sample " << s + 1;
    EXPECT_GE(loop, 10u) << "every sample loops, if only on silence, so no channel drops out";
    // The Sound Blaster player ends every loop 20 bytes before the sample's end: only then do
    // both players loop at the same point and play the note in tune.
    EXPECT_EQ(start + loop + 20, size) << "sample " << s + 1;
  }
}

TEST_P(BuiltSongModule, UsesOnlyNotesAndEffectsBothPlayersShare) {
  static const std::set<uint32_t> kPeriods = {
      856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
      302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  std::set<size_t> used;
  for (size_t p = 0; p < patterns; ++p) {
    for (size_t row = 0; row < 64; ++row) {
      for (size_t c = 0; c < channels; ++c) {
        const auto cell = CellAt(p, row, c);
        const uint32_t sample = (cell[0] & 0xF0u) | (cell[2] >> 4);
        const uint32_t period = (cell[0] & 0x0Fu) * 256u + cell[1];
        const uint32_t effect = cell[2] & 0x0Fu, x = cell[3];
        SCOPED_TRACE(testing::Message()
                     << "pattern " << p << " row " << row << " channel " << c + 1);
        EXPECT_EQ(sample == 0, period == 0);
        if (period != 0) {
          EXPECT_TRUE(kPeriods.count(period)) << period;
        }
        if (sample != 0) {
          EXPECT_GT(Word(bytes, 20 + 30 * (sample - 1) + 22), 0u) << "empty sample " << sample;
          used.insert(sample);
        }
        const bool allowed = (effect == 0 && x == 0) || effect == 1 || effect == 2 || effect == 9 ||
                             effect == 0xB || (effect == 0xC && x <= 64) ||
                             (effect == 0xD && x == 0) || (effect == 0xE && (x >> 4) == 0xC) ||
                             (effect == 0xF && x != 0 && (x < 0x10 || x >= 0x20));
        EXPECT_TRUE(allowed) << std::hex << effect << " " << x;
        if (effect == 0xB) {
          EXPECT_LT(x, length);
        }
        if (effect == 0xC || effect == 0xE) {
          ADD_FAILURE() << "volume changes and cuts shift the Sound Blaster mix's level";
        }
      }
    }
  }
  EXPECT_GE(used.size(), 5u) << "five sounds or more: a song, not a test tone";
}

TEST_P(BuiltSongModule, LoudestPeaksStayInsideTheSoundBlasterMix) {
  // The Sound Blaster mixer adds (sample + 128) x volume / 64 per channel to 8080h and keeps the
  // low byte of a quarter (four channels) or an eighth (eight) of it: the channels together must
  // stay below 896 or 1920.
  std::vector<int> loudest(channels, 0);
  std::vector<int> peak(32, 0);
  size_t at = samples_at;
  for (size_t s = 0; s < 31; ++s) {
    const size_t size = 2 * Word(bytes, 20 + 30 * s + 22);
    const int volume = bytes[20 + 30 * s + 25];
    for (size_t i = 0; i < size; ++i) {
      const int u = static_cast<int8_t>(bytes[at + i]) + 128;
      peak[s + 1] = std::max(peak[s + 1], u * volume / 64);
    }
    at += size;
  }
  for (size_t p = 0; p < patterns; ++p) {
    for (size_t row = 0; row < 64; ++row) {
      for (size_t c = 0; c < channels; ++c) {
        const auto cell = CellAt(p, row, c);
        const size_t sample = (cell[0] & 0xF0u) | (cell[2] >> 4);
        if (sample != 0) loudest[c] = std::max(loudest[c], peak[sample]);
      }
    }
  }
  int sum = 0;
  for (int l : loudest) sum += l;
  EXPECT_LT(sum, channels == 8 ? 1920 : 896);
}

TEST_P(BuiltSongModule, EveryRowFitsTheSoundBlasterBlockAndAPassLastsAMinuteOrMore) {
  // The Sound Blaster player mixes one row into one block of (speed x 105 / 10) x (rate /
  // (tempo x 4)) samples, cut off at 4000: a slower row would play faster there than elsewhere.
  constexpr int kRate = 22222;
  int speed = 6, tempo = 125;
  double seconds = 0;
  for (size_t position = 0; position < length; ++position) {
    const size_t pattern = bytes[952 + position];
    bool leave = false;
    for (size_t row = 0; row < 64 && !leave; ++row) {
      for (size_t c = 0; c < channels; ++c) {
        const auto cell = CellAt(pattern, row, c);
        const int effect = cell[2] & 0x0F, x = cell[3];
        if (effect == 0xF) (x <= 15 ? speed : tempo) = x;
        if (effect == 0xB || effect == 0xD) leave = true;
      }
      const int block = (speed * 105 / 10) * (kRate / (tempo * 4));
      ASSERT_LE(block, 4000) << "position " << position << " row " << row;
      seconds += static_cast<double>(block) / kRate;
    }
  }
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 240.0);
}

// A note held on its own loop, replaced by a silent sample (a rest), stops mid-wave: a click.
// Through one pass and on into the next (where the intro's rests bring channels in), a rest only
// ever follows a sound that has died away into its silent loop.
TEST_P(BuiltSongModule, NoHeldNoteIsCutOffByARest) {
  std::vector<bool> silent(32, false), held(32, false);
  size_t at = samples_at;
  for (size_t s = 0; s < 31; ++s) {
    const size_t h = 20 + 30 * s;
    const size_t size = 2 * Word(bytes, h + 22), start = 2 * Word(bytes, h + 26),
                 loop = 2 * Word(bytes, h + 28);
    auto quiet = [&](size_t from, size_t to) {
      for (size_t i = from; i < to && at + i < bytes.size(); ++i) {
        if (bytes[at + i] != 0) return false;
      }
      return true;
    };
    silent[s + 1] = size > 0 && quiet(0, size);
    held[s + 1] = size > 0 && loop > 2 && !quiet(start, start + loop);
    at += size;
  }
  std::vector<size_t> sounding(channels, 0);
  for (size_t position = 0; position <= length; ++position) {
    const size_t pattern = bytes[952 + position % length];
    bool leave = false;
    for (size_t row = 0; row < 64 && !leave; ++row) {
      for (size_t c = 0; c < channels; ++c) {
        const auto cell = CellAt(pattern, row, c);
        const size_t sample = (cell[0] & 0xF0u) | (cell[2] >> 4);
        if (sample != 0) {
          EXPECT_FALSE(silent[sample] && held[sounding[c]])
              << "position " << position << " row " << row << " channel " << c + 1
              << ": a rest cuts sample " << sounding[c];
          sounding[c] = sample;
        }
        leave = leave || (cell[2] & 0x0F) == 0xB || (cell[2] & 0x0F) == 0xD;
      }
    }
  }
}

TEST_P(BuiltSongModule, IsExactlyWhatTheSourceBuilds) {
  EXPECT_EQ(BuildModule(ParseSong(ReadText(GetParam().source))), bytes);
}

INSTANTIATE_TEST_SUITE_P(Songs, BuiltSongModule, testing::ValuesIn(BuiltSongs()),
                         [](const testing::TestParamInfo<BuiltSong>& param_info) {
                           return BuiltSongName(param_info.param);
                         });

// qbx-song on the command line.
struct ToolRun {
  int status;
  std::string err;
};

ToolRun RunTool(const std::string& arguments) {
  const auto err = std::filesystem::temp_directory_path() /
                   ("qbx_song_test_err_" + std::to_string(::getpid()) + ".txt");
  const std::string command =
      std::string(QBX_SONG_TOOL) + " " + arguments + " >/dev/null 2>" + err.string();
  return {testkit::RunShell(command), ReadText(err)};
}

TEST(SongTool, BuildsHelpsAndRefuses) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("qbx_song_tool_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto good = dir / "good.song", bad = dir / "bad.song", out = dir / "out.mod";
  std::ofstream(good)
      << "instrument 1 \"t\" tone loop=4\npattern 0\n00 | C-2 01 ... | --- .. ... | "
         "--- .. ... | --- .. ...\norder 0\n";
  std::ofstream(bad) << "instrument 1 \"t\" tone loop=4\npattern 0\n00 | C-2 01 437 | --- .. ... | "
                        "--- .. ... | --- .. ...\norder 0\n";
  std::filesystem::remove(out);

  EXPECT_EQ(RunTool("--help").status, 0);
  EXPECT_EQ(RunTool("build " + good.string()).status, 2);
  EXPECT_EQ(RunTool("play " + good.string() + " " + out.string()).status, 2);

  ASSERT_EQ(RunTool("build " + good.string() + " " + out.string()).status, 0);
  const auto built = ReadBytes(out);
  EXPECT_EQ(std::string(built.begin() + 1080, built.begin() + 1084), "M.K.");

  const auto refused = RunTool("build " + bad.string() + " " + out.string());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("line 3"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadBytes(out), built) << "a failed build leaves the old module alone";
  EXPECT_FALSE(std::filesystem::exists(out.string() + ".part"));

  EXPECT_EQ(RunTool("build " + (dir / "missing.song").string() + " " + out.string()).status, 1);
  EXPECT_EQ(RunTool("build " + good.string() + " " + (dir / "no/such/dir/x.mod").string()).status,
            1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qbx::song
