// Short runs of the whole program and of quillbox-render give the very bytes recorded once, before
// the machine's clock, port bus and mixer were made faster: the screen and palette, the port log
// and each card's own stream. The mixed output is not among them (its resampler may change within
// its quality figures). The runs play a song of this test's own, so a new default song changes
// nothing here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/program_run.h"
#include "tests/support/mod_song.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A 4-channel song of two patterns whose notes use four looped and one-shot samples, with volume
// and pattern-break effects, so every channel of either player's mix is busy.
std::vector<uint8_t> FixtureSong() {
  struct Sample {
    int bytes, loopStart, loopBytes, volume;
  };
  const Sample samples[4] = {
      {512, 0, 512, 64}, {1024, 0, 1024, 48}, {2000, 0, 0, 40}, {800, 400, 400, 56}};
  testkit::ModSong song;
  for (int s = 0; s < 31; ++s) {
    const Sample x = s < 4 ? samples[s] : Sample{0, 0, 2, 0};
    testkit::ModSample& entry = song.Sample(s + 1);
    entry.lengthWords = static_cast<uint16_t>(x.bytes / 2);
    entry.volume = static_cast<uint8_t>(x.volume);
    entry.loopStartWords = static_cast<uint16_t>(x.loopStart / 2);
    entry.loopLengthWords = static_cast<uint16_t>(x.loopBytes > 0 ? x.loopBytes / 2 : 1);
  }
  song.length = 3;
  song.order[1] = 1;
  const int periods[] = {428, 381, 339, 320, 285, 254, 226, 214};
  for (int pattern = 0; pattern < 2; ++pattern) {
    const auto note = [&](int row, int channel, int sample, int period, int effect, int param) {
      song.Cell(pattern, row, channel, sample, period, effect, param);
    };
    for (int row = 0; row < 64; row += 4) note(row, 0, 1, periods[(row / 4 + pattern) % 8], 0, 0);
    for (int row = 2; row < 64; row += 8)
      note(row, 1, 2, 2 * periods[(row / 8) % 8], 0xC, 0x20 + row / 2);
    for (int row = 0; row < 64; row += 16) note(row, 2, 3, periods[5 + pattern], 0, 0);
    for (int row = 6; row < 64; row += 12) note(row, 3, 4, periods[row % 8], 0xA, 0x01);
    if (pattern == 1) note(40, 0, 0, 0, 0xD, 0x00);
  }
  std::vector<uint8_t>& square = song.Sample(1).data;
  for (int i = 0; i < 512; ++i) square.push_back(i % 32 < 16 ? 0x50 : 0xB0);
  std::vector<uint8_t>& saw = song.Sample(2).data;
  for (int i = 0; i < 1024; ++i) saw.push_back(static_cast<uint8_t>((i % 64) * 4 - 128));
  std::vector<uint8_t>& noise = song.Sample(3).data;
  uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise.push_back(static_cast<uint8_t>(seed >> 24));
  }
  std::vector<uint8_t>& triangle = song.Sample(4).data;
  for (int i = 0; i < 800; ++i) {
    const int t = i % 100;
    triangle.push_back(static_cast<uint8_t>((t < 50 ? t : 100 - t) * 4 - 100));
  }
  return song.Bytes();
}

std::string Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  std::ostringstream text;
  text << std::hex << std::setw(16) << std::setfill('0') << h;
  return text.str();
}

std::vector<uint8_t> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct RecordedCase {
  const char* name;
  const char* answer;
  std::vector<std::string> options;
  const char* cardOut;  // --sb-out or --gus-out
  const char* ioPorts;  // the log's ports: every one the players and the shell use but 3DAh
  const char* screen;   // hashes of the dump (it shows the menu in the default font, so it follows
                        // that font's glyphs), the port log and the card's stream
  const char* portLog;
  const char* stream;
};

void PrintTo(const RecordedCase& c, std::ostream* out) {
  *out << c.name;
}

class RecordedStreams : public IntegrationRun, public ::testing::WithParamInterface<RecordedCase> {
 protected:
  void SetUp() override {
    IntegrationRun::SetUp();
    const std::vector<uint8_t> song = FixtureSong();
    std::ofstream(Drive() / "Datamod.QBX", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(song.data()),
               static_cast<std::streamsize>(song.size()));
  }
};

// The menu for three seconds with the song playing, a dump, then the exit with its fade.
TEST_P(RecordedStreams, ProgramRunGivesTheRecordedBytes) {
  const RecordedCase& c = GetParam();
  std::vector<std::string> options = c.options;
  options.insert(options.end(), {c.cardOut, (Work() / "card.wav").string(), "--io-log",
                                 (Work() / "ports.log").string(), "--io-log-ports", c.ioPorts});
  const std::string script = std::string("key ") + c.answer + "\nwait 60\nkey Space\nwait 200\n" +
                             DumpLine("menu.bin") + ExitFromMenu();
  const ProgramRun result = Run(script, options, 1500);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(Fnv1a(ReadWorkFile("menu.bin")), c.screen);
  EXPECT_EQ(Fnv1a(ReadWorkFile("ports.log")), c.portLog);
  EXPECT_EQ(Fnv1a(ReadWorkFile("card.wav")), c.stream);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, RecordedStreams,
    ::testing::Values(RecordedCase{"SoundBlaster16",
                                   "S",
                                   {"--sb-card", "sb16"},
                                   "--sb-out",
                                   "0-F,20-21,40-43,60-64,83,A0-A1,220-22F,3C7-3C9",
                                   "d84c0a31fecc4809",
                                   "acc1ea1c99b184a1",
                                   "6da06711391947b5"},
                      RecordedCase{"SoundBlasterPro",
                                   "S",
                                   {"--sb-card", "sbpro"},
                                   "--sb-out",
                                   "0-F,20-21,40-43,60-64,83,A0-A1,220-22F,3C7-3C9",
                                   "d84c0a31fecc4809",
                                   "88978efa1f12803a",
                                   "691af6976d3cf098"},
                      RecordedCase{"UltraSound",
                                   "G",
                                   {},
                                   "--gus-out",
                                   "20-21,40-43,60-64,A0-A1,240-24F,340-34F,3C7-3C9",
                                   "98db3f807f8aa603",
                                   "e0d8c25ae6828430",
                                   "2245ad18304f91ba"}),
    [](const auto& param) { return std::string(param.param.name); });

// quillbox-render's raw streams of the same song, two seconds each.
TEST(RecordedRenders, RawRendersGiveTheRecordedBytes) {
  const testkit::TempFolder work("qbx_recorded");
  work.Write("song.mod", FixtureSong());
  const struct {
    const char* player;
    const char* hash;
  } table[] = {{"sb --card sb16", "0e9ada21faba68e1"},
               {"sb --card sb2", "1fd5d46a873323e7"},
               {"gus", "3429dbf4142f9d91"}};
  for (const auto& row : table) {
    const std::string command = "cd '" + work.root().string() + "' && '" + QUILLBOX_BINARY_DIR +
                                "/quillbox-render' song.mod out.wav --seconds 2 --raw "
                                "--player " +
                                row.player + " > log.txt 2>&1";
    ASSERT_EQ(testkit::RunShell(command), 0) << row.player;
    EXPECT_EQ(Fnv1a(ReadAll(work / "out.wav")), row.hash) << row.player;
  }
}

}  // namespace
