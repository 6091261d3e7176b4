// The song source reader: what a good source turns into, and the line and reason it gives for
// each kind of mistake.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "assets/song/song_parser.h"

namespace qbx::song {
namespace {

const std::string kHeader =
    "title \"Test # tune\"   # a comment after the title\n"
    "instrument 1 \"pad\" tone amp=40 cycle=64 loop=120 chord=4,5,6 attack=0.1 decay=0\n"
    "instrument 3 \"kick\" kick amp=70 from=140 to=48 decay=0.1 length=0.3 volume=50\n";

std::string WithPattern(const std::string& rows, const std::string& order = "order 0\n") {
  return kHeader + "pattern 0\n" + rows + order;
}

const std::string kEmptyRow = " | --- .. ... | --- .. ... | --- .. ...\n";
// The other seven cells of an eight-channel row; the last plays sample 3.
const std::string kEmptyRow8 =
    " | --- .. ... | --- .. ... | --- .. ... | --- .. ... | --- .. ... | --- .. ... | C-2 03 ...\n";

TEST(SongParser, ReadsTitleInstrumentsCellsAndOrder) {
  const auto song =
      ParseSong(WithPattern("  00 | C-1 01 F08 | --- .. F64 | --- .. ... | A#3 03 C20\n"
                            "  17 | B-3 01 EC2 | --- .. ... | --- .. D00 | --- .. ...\n",
                            "order 0 0\norder 0\n"));
  EXPECT_EQ(song.title, "Test # tune");
  ASSERT_EQ(song.instruments.size(), 2u);
  EXPECT_EQ(song.instruments[0].chord, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(song.instruments[0].loop, 120);
  EXPECT_EQ(song.instruments[1].voice, Voice::kKick);
  EXPECT_EQ(song.instruments[1].volume, 50);
  EXPECT_EQ(song.instruments[1].line, 3);
  EXPECT_EQ(song.order, (std::vector<uint8_t>{0, 0, 0}));
  ASSERT_EQ(song.patterns.size(), 1u);
  const auto& p = song.patterns[0];
  EXPECT_EQ(p[0][0], (Cell{856, 1, 0xF, 0x08}));
  EXPECT_EQ(p[0][1], (Cell{0, 0, 0xF, 0x64}));
  EXPECT_EQ(p[0][3], (Cell{120, 3, 0xC, 0x20}));
  EXPECT_EQ(p[17][0], (Cell{113, 1, 0xE, 0xC2}));
  EXPECT_EQ(p[17][2], (Cell{0, 0, 0xD, 0x00}));
  EXPECT_EQ(p[1][0], Cell{});  // rows not listed stay empty
  EXPECT_EQ(p[63][3], Cell{});
}

TEST(SongParser, AnEightChannelSongHasEightCellsARow) {
  const auto song =
      ParseSong(kHeader + "channels 8\npattern 0\n  00 | C-2 01 ..." + kEmptyRow8 + "order 0\n");
  EXPECT_EQ(song.channels, 8);
  EXPECT_EQ(song.patterns[0][0][0].period, 428);
  EXPECT_EQ(song.patterns[0][0][7].sample, 3);
  EXPECT_EQ(ParseSong(WithPattern("")).channels, 4) << "four when the source does not say";
}

TEST(SongParser, ReadsChipVoicesAndTheirSettings) {
  const auto song = ParseSong(
      "instrument 2 \"arp\" chip wave=triangle duty=0.125 chord=4,5,6 arpeggio=8 loop=24\n"
      "instrument 3 \"snare\" noise hold=3\n"
      "instrument 4 \"piano\" tone loop=0 damping=1.5\npattern 0\norder 0\n");
  ASSERT_EQ(song.instruments.size(), 3u);
  EXPECT_EQ(song.instruments[0].voice, Voice::kChip);
  EXPECT_EQ(song.instruments[0].wave, Wave::kTriangle);
  EXPECT_DOUBLE_EQ(song.instruments[0].duty, 0.125);
  EXPECT_EQ(song.instruments[0].arpeggio, 8);
  EXPECT_EQ(song.instruments[1].hold, 3);
  EXPECT_DOUBLE_EQ(song.instruments[2].damping, 1.5);
}

TEST(SongParser, PatternsBelowTheHighestPlayedOneMayBeLeftOutAndAreEmpty) {
  const auto song =
      ParseSong(kHeader + "pattern 2\n  00 | C-2 01 ... | --- .. ... | --- .. ... | --- .. ...\n" +
                "order 2\n");
  ASSERT_EQ(song.patterns.size(), 3u);
  EXPECT_EQ(song.patterns[0][0][0], Cell{});
  EXPECT_EQ(song.patterns[2][0][0].period, 428);
}

struct BadSource {
  const char* what;
  std::string text;
  int line;
  const char* reason;
};
void PrintTo(const BadSource& c, std::ostream* out) {
  *out << c.what;
}

class SongParserRejects : public testing::TestWithParam<BadSource> {};

TEST_P(SongParserRejects, NamingTheLine) {
  const auto& bad = GetParam();
  try {
    ParseSong(bad.text);
    FAIL() << bad.what << " was accepted";
  } catch (const SongError& error) {
    EXPECT_EQ(error.line, bad.line) << error.what();
    EXPECT_EQ(std::string(error.what()).rfind("line " + std::to_string(bad.line) + ": ", 0), 0u)
        << error.what();
    EXPECT_NE(std::string(error.what()).find(bad.reason), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, SongParserRejects,
    testing::Values(
        BadSource{"unknown statement", kHeader + "tempo 125\n", 4, "unknown line"},
        BadSource{"note name", WithPattern("00 | H-2 01 ..." + kEmptyRow), 5, "bad note"},
        BadSource{"octave 4", WithPattern("00 | C-4 01 ..." + kEmptyRow), 5, "bad note"},
        BadSource{"sample 32", WithPattern("00 | C-2 32 ..." + kEmptyRow), 5, "bad sample"},
        BadSource{"undefined sample", WithPattern("00 | C-2 02 ..." + kEmptyRow), 5,
                  "sample 2 is not defined"},
        BadSource{"note alone", WithPattern("00 | C-2 .. ..." + kEmptyRow), 5, "come together"},
        BadSource{"sample alone", WithPattern("00 | --- 01 ..." + kEmptyRow), 5, "come together"},
        BadSource{"arpeggio", WithPattern("00 | C-2 01 037" + kEmptyRow), 5, "not one both"},
        BadSource{"portamento", WithPattern("00 | C-2 01 310" + kEmptyRow), 5, "not one both"},
        BadSource{"vibrato", WithPattern("00 | C-2 01 444" + kEmptyRow), 5, "not one both"},
        BadSource{"volume slide", WithPattern("00 | C-2 01 A04" + kEmptyRow), 5, "not one both"},
        BadSource{"fine slide", WithPattern("00 | C-2 01 E12" + kEmptyRow), 5, "not one both"},
        BadSource{"loud volume", WithPattern("00 | C-2 01 C41" + kEmptyRow), 5, "above 64"},
        BadSource{"break to a row", WithPattern("00 | C-2 01 D10" + kEmptyRow), 5, "D00"},
        BadSource{"speed 0", WithPattern("00 | C-2 01 F00" + kEmptyRow), 5, "F00"},
        BadSource{"speed 16", WithPattern("00 | C-2 01 F10" + kEmptyRow), 5, "speed on one"},
        BadSource{"tempo 31", WithPattern("00 | C-2 01 F1F" + kEmptyRow), 5, "speed on one"},
        BadSource{"six channels", kHeader + "channels 6\n", 4, "4 or 8"},
        BadSource{"channels after a pattern", kHeader + "pattern 0\nchannels 8\n", 5,
                  "before the first"},
        BadSource{"channels twice", kHeader + "channels 8\nchannels 8\n", 5, "once"},
        BadSource{"four cells in eight channels",
                  kHeader + "channels 8\npattern 0\n00 | --- .. ..." + kEmptyRow, 6, "8 cells"},
        BadSource{"unknown wave", "instrument 1 \"c\" chip wave=sine\n", 1, "wave must be"},
        BadSource{"vibrato on a chip", "instrument 1 \"c\" chip loop=4 vibrato=2,5\n", 1,
                  "looped tone"},
        BadSource{"held too long", "instrument 1 \"n\" noise hold=65\n", 1, "hold must be"},
        BadSource{"effect digits", WithPattern("00 | C-2 01 FG1" + kEmptyRow), 5, "bad effect"},
        BadSource{"jump past the order", WithPattern("00 | C-2 01 B01" + kEmptyRow), 5,
                  "past the end"},
        BadSource{"cell of two words", WithPattern("00 | C-2 01" + kEmptyRow), 5, "cell is NOTE"},
        BadSource{"rows falling",
                  WithPattern("05 | --- .. ..." + kEmptyRow + "03 | --- .. ..." + kEmptyRow), 6,
                  "rise"},
        BadSource{"row repeated",
                  WithPattern("03 | --- .. ..." + kEmptyRow + "03 | --- .. ..." + kEmptyRow), 6,
                  "rise"},
        BadSource{"row 64", WithPattern("64 | --- .. ..." + kEmptyRow), 5, "row must be"},
        BadSource{"three cells", WithPattern("00 | --- .. ... | --- .. ... | --- .. ...\n"), 5,
                  "4 cells"},
        BadSource{"row outside a pattern", kHeader + "00 | --- .. ..." + kEmptyRow, 4,
                  "outside any pattern"},
        BadSource{"pattern not defined", kHeader + "pattern 0\norder 0 1\n", 5,
                  "pattern 1 is played but not defined"},
        BadSource{"pattern never played", kHeader + "pattern 0\npattern 1\norder 0\n", 5,
                  "never played"},
        BadSource{"pattern twice", kHeader + "pattern 0\npattern 0\norder 0\n", 5, "already"},
        BadSource{"instrument twice", kHeader + "instrument 3 \"x\" noise\n", 4,
                  "already defined on line 3"},
        BadSource{"no order", kHeader + "pattern 0\n", 4, "no order"},
        BadSource{"129 positions",
                  kHeader + "pattern 0\norder" +
                      [] {
                        std::string s;
                        for (int i = 0; i < 129; ++i) s += " 0";
                        return s;
                      }() +
                      "\n",
                  5, "128"},
        BadSource{"long title", "title \"twenty-one characters\"\n", 1, "longer than 20"},
        BadSource{"unquoted name", "instrument 1 pad tone\n", 1, "quoted"},
        BadSource{"unknown kind", "instrument 1 \"pad\" organ\n", 1, "unknown instrument kind"},
        BadSource{"unknown key", "instrument 1 \"pad\" tone colour=warm\n", 1,
                  "unknown instrument"},
        BadSource{"number", "instrument 1 \"pad\" tone amp=loud\n", 1, "amp must be a number"},
        BadSource{"amp range", "instrument 1 \"pad\" tone amp=128\n", 1, "amp must be"},
        BadSource{"odd cycle", "instrument 1 \"pad\" tone cycle=33\n", 1, "even"},
        BadSource{"instrument 0", "instrument 0 \"pad\" tone\n", 1, "instrument number"},
        BadSource{"vibrato once", "instrument 1 \"pad\" tone loop=0 vibrato=2,5\n", 1,
                  "looped tone"},
        BadSource{"key without value", "instrument 1 \"pad\" tone amp=\n", 1, "KEY=VALUE"}),
    [](const testing::TestParamInfo<BadSource>& param_info) {
      std::string name = param_info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
}  // namespace qbx::song
