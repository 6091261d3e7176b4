// quillbox-render from its command line: every way it refuses says why with its exit code, and a
// render writes the format each player and stream is said to give, for the time asked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/square_song.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so SetUp writes the three input files anew and no
// test sees the output of another.
class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<uint8_t> song = SquareSong({{0, 64, 428}});
    // The size is kept so that a refused run can be checked for having left the song at its full
    // length.
    song_ = song.size();
    folder_.Write("song.mod", song);
    folder_.Write("text.mod", "Dear friend, this is no module at all.\n");
    // Gives the row that names Datafile.qbx as its output an existing file to be refused over.
    folder_.Write("Datafile.qbx", "fonts");
  }

  ToolRun Render(const std::string& arguments) const {
    return RunBuiltTool("quillbox-render", work_, arguments, "log.txt");
  }

  testkit::TempFolder folder_{"qbx_render"};
  // Members are initialised in the order they are declared, so this must stay below folder_, whose
  // root it copies.
  const fs::path work_ = folder_.root();
  uintmax_t song_ = 0;  // bytes of song.mod
};

TEST_F(RenderTool, RefusalsSayWhyWithTheirExitCode) {
  // The last row is the first whole second too long for a 32-bit byte count: at 44100 Hz, stereo,
  // 16 bits, 24348 * 176400 = 4294987200 bytes, just over 2^32 = 4294967296, while 24347 seconds
  // would still fit.
  const struct {
    const char* arguments;
    int exitCode;
    const char* says;
  } table[] = {
      {"", 2, "usage: quillbox-render"},
      {"song.mod out.wav", 2, "usage: quillbox-render"},
      {"song.mod out.wav --player opl", 2, "unknown player"},
      {"song.mod out.wav --player sb --card sb32", 2, "usage: quillbox-render"},
      {"song.mod out.wav --player sb --seconds 0", 2, "usage: quillbox-render"},
      {"song.mod out.wav --player sb --seconds ten", 2, "usage: quillbox-render"},
      {"song.mod out.wav extra.wav --player sb", 2, "usage: quillbox-render"},
      {"missing.mod out.wav --player sb", 2, "file not found"},
      {"missing.mod out.wav --player gus", 2, "file not found"},
      {"song.mod song.mod --player sb", 2, "would overwrite the song"},
      {"song.mod ./song.mod --player gus --raw", 2, "would overwrite the song"},
      {"text.mod out.wav --player sb", 2, "not a module"},
      {"text.mod out.wav --player sb --raw", 2, "not a module"},
      {"song.mod no/such/folder/out.wav --player sb --seconds 1", 2, "cannot write"},
      {"song.mod no/such/folder/out.wav --player gus --seconds 1", 2, "cannot write"},
      {"song.mod Datafile.qbx --player sb --seconds 1", 2, "would overwrite a file of the program"},
      {"song.mod out.wav --player sb --seconds 24348", 2, "4 GB"},
  };
  for (const auto& row : table) {
    const ToolRun run = Render(row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode) << row.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(row.says), std::string::npos) << row.arguments << "\n" << run.output;
    // Nothing deletes out.wav between rows, so a row that wrongly leaves one makes the later rows
    // fail here too; look at the first failure.
    EXPECT_FALSE(fs::exists(work_ / "out.wav")) << row.arguments;
    // Matters most for the rows that give the song as the output, once spelled ./song.mod: opening
    // it for writing would already have cut it short.
    EXPECT_EQ(fs::file_size(work_ / "song.mod"), song_) << row.arguments;
  }
}

struct WavFormat {
  uint16_t channels = 0, bits = 0;
  uint32_t rate = 0, frames = 0;
  int peak = 0;  // largest distance from silence
  // The data chunk holds whole frames, and the RIFF size is the file's less its first 8 bytes.
  bool whole = false;
};

// Expects the plain 44-byte header, with the data size at offset 40 and samples from 44; another
// chunk before the data would be misread. A missing or short file comes back as all zeros, which
// the format checks then fail.
WavFormat ReadWav(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
  WavFormat f;
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return f;
  // Values are little-endian: the bytes 44 AC (hex) give 0xAC44 = 44100.
  const auto u16 = [&](size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
  const auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
  f.channels = u16(22);
  f.rate = u32(24);
  f.bits = u16(34);
  const uint32_t bytes = u32(40);
  // Keeps zero out of the divisors below and the sample loop inside the buffer. A file cut short
  // returns here with its format filled in, but no frames and whole still false.
  if (f.channels == 0 || f.bits == 0 || b.size() < 44 + size_t{bytes}) return f;
  f.frames = bytes / (f.channels * f.bits / 8);
  f.whole = bytes % (f.channels * f.bits / 8) == 0 && u32(4) + 8 == b.size();
  // Steps by sample, not by frame, so the peak covers every channel.
  for (size_t at = 44; at + f.bits / 8 <= 44 + size_t{bytes}; at += f.bits / 8) {
    // WAV stores 8-bit samples unsigned with silence at 128, and 16-bit ones signed around 0.
    const int value = f.bits == 8 ? b[at] - 128 : static_cast<int16_t>(u16(at));
    f.peak = std::max(f.peak, std::abs(value));
  }
  return f;
}

TEST_F(RenderTool, WritesEachStreamInItsFormatForTheTimeAsked) {
  // The loud limits follow the sample size: an 8-bit peak cannot exceed 128, a 16-bit one 32768.
  const struct {
    const char* arguments;
    uint16_t channels, bits;
    uint32_t rate;
    int loud;  // a peak the square tone must pass
  } table[] = {
      {"--player sb", 2, 16, 44100, 2000},
      {"--player sb --card sb2 --raw", 1, 8, 22222, 20},
      {"--player sb --card sbpro --raw", 2, 8, 22727, 20},
      {"--player sb --card sb16 --raw", 2, 8, 22222, 20},
      {"--player gus", 2, 16, 44100, 2000},
      {"--player gus --raw", 2, 16, 617400 / 20, 2000},
  };
  for (const auto& row : table) {
    // Without this, a run that wrote nothing could pass on the file of the row before. Removing a
    // file that isn't there is no error, so the first row is fine.
    fs::remove(work_ / "out.wav");
    const ToolRun run = Render(std::string("song.mod out.wav --seconds 2 ") + row.arguments);
    ASSERT_EQ(run.exitCode, 0) << row.arguments << "\n" << run.output;
    const WavFormat wav = ReadWav(work_ / "out.wav");
    EXPECT_EQ(wav.channels, row.channels) << row.arguments;
    EXPECT_EQ(wav.bits, row.bits) << row.arguments;
    // One percent either way, in whole numbers: 22222 allows 222, which still tells it from 22727.
    EXPECT_NEAR(wav.rate, row.rate, row.rate / 100) << row.arguments;
    EXPECT_TRUE(wav.whole) << row.arguments;
    // The mix is the two seconds asked for; a card's own stream also holds the card's set-up and
    // the load (under a second).
    if (std::string(row.arguments).ends_with("--raw")) {
      EXPECT_GE(wav.frames, 1.99 * wav.rate) << row.arguments;
      EXPECT_LT(wav.frames, 3 * wav.rate) << row.arguments;
    } else {
      // Exact to the frame: 88200 at 44100 Hz.
      EXPECT_EQ(wav.frames, 2 * wav.rate) << row.arguments;
    }
    // A silent file could meet all the checks above.
    EXPECT_GT(wav.peak, row.loud) << row.arguments;
  }
}

}  // namespace
