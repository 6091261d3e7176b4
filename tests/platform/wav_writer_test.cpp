// The WAV writer: a file of whole frames with its pad byte and true sizes, put in place only when
// every byte was written; a write that fails or would pass 4 GB leaves nothing under the name.
#include "platform/audio/wav_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class WavWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qbx_wav_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<uint8_t> Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
  }
  // Names in the folder: the file, and no temporary one beside it.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  }
  fs::path dir_;
};

TEST_F(WavWriterTest, HoldsWholeFramesWithAPadByteAfterAnOddDataChunk) {
  const struct {
    uint16_t channels, bits;
    std::vector<size_t> writes;  // bytes handed over, in pieces
    uint32_t data;               // bytes in the data chunk
  } cases[] = {
      {2, 8, {3, 4, 2}, 8},   // 8-bit stereo: the ninth byte is half a frame, left out
      {1, 8, {3, 4}, 7},      // 8-bit mono: an odd chunk, then its pad byte
      {2, 16, {1, 6, 2}, 8},  // a frame split over three writes
      {2, 16, {3}, 0},
  };
  for (const auto& c : cases) {
    const fs::path path = dir_ / "out.wav";
    platform::WavWriter wav;
    ASSERT_TRUE(wav.Open(path.string(), 22050, c.channels, c.bits));
    std::vector<uint8_t> bytes(64, 0x80);
    for (size_t n : c.writes) wav.Write(bytes.data(), n);
    ASSERT_TRUE(wav.Close()) << wav.error();
    const std::vector<uint8_t> file = Read(path);
    const size_t padded = c.data + c.data % 2;
    ASSERT_EQ(file.size(), 44 + padded) << c.channels << "x" << c.bits;
    EXPECT_EQ(Le32(file, 40), c.data);
    EXPECT_EQ(Le32(file, 4), file.size() - 8);
    EXPECT_EQ(Names(), std::vector<std::string>{"out.wav"});
  }
}

TEST_F(WavWriterTest, AFailedWriteOrOneThatWouldPassFourGigabytesLeavesNoFile) {
  const fs::path path = dir_ / "out.wav";
  std::ofstream(path) << "an older file";
  platform::WavWriter wav;
  ASSERT_TRUE(wav.Open(path.string(), 44100, 2, 16));
  const uint8_t frame[4] = {};
  wav.Write(frame, sizeof frame);
  // The size is refused before a byte of it is read.
  wav.Write(frame, platform::WavWriter::kMaxDataBytes);
  EXPECT_TRUE(wav.failed());
  EXPECT_FALSE(wav.Close());
  EXPECT_NE(wav.error().find("4 GB"), std::string::npos) << wav.error();
  EXPECT_EQ(Names(), std::vector<std::string>{"out.wav"});
  const std::vector<uint8_t> old = Read(path);
  EXPECT_EQ(std::string(old.begin(), old.end()), "an older file");

  if (fs::exists("/dev/full")) {
    platform::WavWriter full;
    ASSERT_TRUE(full.Open("/dev/full", 44100, 2, 16));
    full.Write(frame, sizeof frame);
    EXPECT_FALSE(full.Close());
    EXPECT_EQ(full.error(), "No space left on device");
  }
  platform::WavWriter nowhere;
  EXPECT_FALSE(nowhere.Open((dir_ / "no" / "out.wav").string(), 44100, 2, 16));
  EXPECT_NE(nowhere.error().find("there is no folder"), std::string::npos) << nowhere.error();
}

}  // namespace
