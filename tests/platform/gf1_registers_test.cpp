// The GF1's register protocol, its DRAM and its time keeping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/hosts/recordings.h"
#include "tests/platform/gf1_test_support.h"

namespace platform {
namespace {

using gf1test::Card;
using gf1test::kBase;

TEST(Gf1Registers, SixteenBitRegistersTakeWordsOrTheirTwoBytes) {
  Card card;
  card.Select(3);
  card.Set16(0x01, 0x1234);
  EXPECT_EQ(card.Get16(0x81), 0x1234);
  // The low byte through 104h, the high byte through 105h.
  card.chip.Write8(kBase + 0x103, 0x01);
  card.chip.Write8(kBase + 0x104, 0xCD);
  EXPECT_EQ(card.Get16(0x81), 0x12CD);
  card.chip.Write8(kBase + 0x103, 0x01);
  card.chip.Write8(kBase + 0x105, 0xAB);
  EXPECT_EQ(card.Get16(0x81), 0xABCD);
  card.chip.Write8(kBase + 0x103, 0x81);
  EXPECT_EQ(card.chip.Read8(kBase + 0x104), 0xCD);
  EXPECT_EQ(card.chip.Read8(kBase + 0x105), 0xAB);
  // Other voices keep their own registers.
  card.Select(4);
  EXPECT_EQ(card.Get16(0x81), 0);
}

TEST(Gf1Registers, EightBitRegistersAreTheHighByte) {
  Card card;
  card.Select(0x25);  // the chip keeps the low five bits: voice 5
  EXPECT_EQ(card.chip.Read8(kBase + 0x102), 5);
  card.Set8(0x0C, 0x0B);
  EXPECT_EQ(card.Get8(0x8C), 0x0B);
  // A word written to a ramp bound keeps its high byte, as the player relies on.
  card.Set16(0x07, 0x4E20);
  card.Set16(0x08, 0xDF80);
  EXPECT_EQ(card.Get8(0x87), 0x4E);
  EXPECT_EQ(card.Get8(0x88), 0xDF);
  EXPECT_EQ(card.chip.voice(5).rampStart, 0x4E);
  // A byte to 104h alone does not reach an 8-bit register.
  card.chip.Write8(kBase + 0x103, 0x0C);
  card.chip.Write8(kBase + 0x104, 0x03);
  EXPECT_EQ(card.Get8(0x8C), 0x0B);
  // Writes to read numbers change nothing.
  card.Set8(0x8C, 0x02);
  EXPECT_EQ(card.Get8(0x8C), 0x0B);
  // The current volume keeps 12 bits.
  card.Set16(0x09, 0x4E2F);
  EXPECT_EQ(card.Get16(0x89), 0x4E20);
}

struct AddressCase {
  uint32_t address;
  uint16_t high;
  uint16_t low;
};
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}
void PrintTo(const AddressCase& c, std::ostream* out) {
  *out << "address " << Hex(c.address, 5) << "h, high " << Hex(c.high, 4) << "h, low "
       << Hex(c.low, 4) << "h";
}

class Gf1AddressForms : public ::testing::TestWithParam<AddressCase> {};

TEST_P(Gf1AddressForms, HighAndLowFormsMeetInOneAddress) {
  const AddressCase c = GetParam();
  Card card;
  card.Select(7);
  card.SetAddress(0x02, c.address);
  card.SetAddress(0x04, c.address + 1);
  card.SetAddress(0x0A, c.address);
  EXPECT_EQ(card.Get16(0x82), c.high);
  EXPECT_EQ(card.Get16(0x83), c.low);
  EXPECT_EQ(card.Get16(0x8A), c.high);
  EXPECT_EQ(card.Get16(0x8B), c.low);
  EXPECT_EQ(card.chip.voice(7).start, c.address << 9);
  EXPECT_EQ(card.chip.voice(7).end, (c.address + 1) << 9);
  EXPECT_EQ(card.PositionRead(), c.address & 0xFFFFF);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, Gf1AddressForms,
    ::testing::Values(AddressCase{0x00000, 0x0000, 0x0000}, AddressCase{0x0007F, 0x0000, 0xFE00},
                      AddressCase{0x00080, 0x0001, 0x0000}, AddressCase{0x12345, 0x0246, 0x8A00},
                      AddressCase{0xFFFFE, 0x1FFF, 0xFC00}),
    [](const auto& param) { return "At" + Hex(param.param.address, 5) + "h"; });

TEST(Gf1Registers, PositionReadsBackAsTheVoicePlays) {
  Card card;
  card.Start();
  card.Play(2, 0x10000, 0x20000, 1024, 0x00);  // one byte per sample
  card.chip.RenderSamples(10);
  card.Select(2);
  EXPECT_EQ(card.PositionRead(), 0x1000AU);
  // Half a byte per sample: the fraction shows in the low form's nine low bits.
  card.Set16(0x01, 512);
  card.chip.RenderSamples(3);
  EXPECT_EQ(card.PositionRead(), 0x1000BU);
  EXPECT_EQ(card.Get16(0x8B) & 0x1FF, 0x100);
}

TEST(Gf1Registers, GlobalRegisters) {
  Card card;
  EXPECT_EQ(card.chip.activeVoices(), 14);
  struct {
    uint8_t value;
    int voices;
  } const cases[] = {{0xD3, 20}, {0xCD, 14}, {0xC0, 14}, {0xDF, 32}, {0xFF, 32}};
  for (const auto& c : cases) {
    card.Set8(0x0E, c.value);
    EXPECT_EQ(card.chip.activeVoices(), c.voices) << int{c.value};
    EXPECT_EQ(card.Get8(0x8E), c.value);
  }
  card.Set8(0x0E, 0xD3);
  EXPECT_DOUBLE_EQ(card.chip.outputRateHz(), 30870.0);
  card.Set8(0x41, 0x00);
  card.Set8(0x45, 0x00);
  card.Set8(0x49, 0x00);
  EXPECT_EQ(card.Get8(0x41), 0);
  EXPECT_EQ(card.Get8(0x49), 0);
  EXPECT_EQ(card.Get8(0x8F), 0xE0);  // no voice asks for attention
  EXPECT_EQ(card.chip.Read8(kBase + 0x006), 0);
  card.Set8(0x4C, 0x03);
  EXPECT_EQ(card.Get8(0x4C), 0x03);
  // The mix control is write-only; ports the chip does not decode read FFh.
  for (uint16_t offset : {0x000, 0x001, 0x00F, 0x100, 0x106, 0x10F})
    EXPECT_EQ(card.chip.Read8(static_cast<uint16_t>(kBase + offset)), 0xFF) << offset;
}

TEST(Gf1Registers, VoiceAtItsEndRaisesAndClearsItsRequest) {
  Card card;
  card.Start();
  card.Play(6, 0x100, 0x104, 1024, 0x20);  // once, with its request enabled
  card.chip.RenderSamples(8);
  EXPECT_EQ(card.chip.Read8(kBase + 0x006) & 0x20, 0x20);
  EXPECT_EQ(card.Get8(0x8F), 0x40 | 0x20 | 6);  // bit 7 low: wave request of voice 6
  EXPECT_EQ(card.Get8(0x8F), 0xE0);
  EXPECT_EQ(card.chip.Read8(kBase + 0x006), 0);
}

struct RamCase {
  uint32_t kb;
  uint32_t bytes;
};
void PrintTo(const RamCase& c, std::ostream* out) {
  *out << c.kb << " KB asked, " << c.bytes << " bytes fitted";
}

class Gf1Dram : public ::testing::TestWithParam<RamCase> {};

// Bytes land where the address registers point, and addresses wrap at the card's memory.
TEST_P(Gf1Dram, WritesLandAndWrapAtTheMemorySize) {
  const RamCase c = GetParam();
  Card card(c.kb);
  ASSERT_EQ(card.chip.ramBytes(), c.bytes);
  card.Poke(0x00000, 0x11);
  card.Poke(0x0FFFF, 0x22);
  card.Poke(0x10000, 0x33);
  card.Poke(c.bytes - 1, 0x44);
  EXPECT_EQ(card.Peek(0x00000), 0x11);
  EXPECT_EQ(card.Peek(0x0FFFF), 0x22);
  EXPECT_EQ(card.Peek(0x10000), 0x33);
  EXPECT_EQ(card.chip.dram(c.bytes - 1), 0x44);
  card.Poke(c.bytes + 5, 0x55);  // past the memory: wraps to 5
  EXPECT_EQ(card.chip.dram(5), 0x55);
  EXPECT_EQ(card.Get16(0x43), static_cast<uint16_t>(c.bytes + 5));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Gf1Dram,
                         ::testing::Values(RamCase{256, 256 * 1024}, RamCase{512, 512 * 1024},
                                           RamCase{1024, 1024 * 1024},
                                           RamCase{300, 256 * 1024},   // rounded down
                                           RamCase{0, 256 * 1024},     // at least 256 KB
                                           RamCase{4096, 1024 * 1024}  // at most 1 MB
                                           ),
                         [](const auto& param) {
                           return "Asked" + std::to_string(param.param.kb) + "KB";
                         });

// Machine time turns into output samples at 617,400 / voices per second, pushed at that rate.
TEST(Gf1Time, AdvanceRendersTheSamplesDueAtTheOutputRate) {
  Card card;
  card.Start();
  card.chip.AdvanceTo(kPitHz);  // one second
  // The chip pushes in runs: it holds back at most a few milliseconds until flushed.
  EXPECT_GT(card.out.frames(), 30870U - 128U);
  card.chip.FlushOutput();
  EXPECT_EQ(card.out.frames(), 30870U);
  for (double rate : card.out.rates) ASSERT_DOUBLE_EQ(rate, 30870.0);
  card.chip.AdvanceTo(kPitHz);  // no time passed: nothing more
  card.chip.FlushOutput();
  EXPECT_EQ(card.out.frames(), 30870U);
  card.out.Clear();
  card.chip.AdvanceTo(kPitHz + kPitHz / 1000);  // held back, then pushed at the old rate
  card.Set8(0x0E, 0xCD);                        // 14 voices: 44,100 Hz from here on
  EXPECT_NEAR(static_cast<double>(card.out.frames()), 30.87, 1.0);
  EXPECT_DOUBLE_EQ(card.out.rates.back(), 30870.0);
  card.out.Clear();
  card.chip.AdvanceTo(2 * kPitHz + kPitHz / 1000);
  card.chip.FlushOutput();
  EXPECT_NEAR(static_cast<double>(card.out.frames()), 44100.0, 1.0);
  EXPECT_DOUBLE_EQ(card.out.rates.back(), 44100.0);
}

// With a clock attached, a register write lands at its own time: the samples before it are
// rendered with the old settings.
TEST(Gf1Time, PortAccessCatchesUpWithTheClock) {
  Card card;
  Tick now = 0;
  card.chip.AttachClock([&now] { return now; });
  card.Start();
  for (uint32_t a = 0; a < 64; ++a) card.Poke(a, 100);
  card.Play(0, 0, 64, 1024, 0x08);
  now = kPitHz / 100;  // 10 ms later the voice is stopped
  card.Select(0);
  card.Set8(0x00, 0x03);
  EXPECT_EQ(card.out.frames(), 308U);
  EXPECT_GT(card.out.left(100), 0);
  now = kPitHz / 50;
  card.chip.AdvanceTo(now);
  EXPECT_EQ(card.out.left(card.out.frames() - 1), 0);
}

TEST(Gf1Time, StreamFileHoldsTheChipsOwnOutput) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("gf1_stream_test_" + std::to_string(::getpid()) + ".wav");
  {
    platform::WavStreamTap recording(path.string(), false);
    Card card;
    ASSERT_TRUE(card.chip.SetStreamTap(&recording));
    card.chip.RenderSamples(100);  // still held in reset: not written
    card.Start();
    card.chip.RenderSamples(1000);
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 44U + 1000U * 4U);
  auto le32 = [&](size_t at) {
    return static_cast<uint32_t>(
        static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
        static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint8_t>(bytes[at + 3]) << 24);
  };
  EXPECT_EQ(le32(24), 30870U);
  EXPECT_EQ(le32(40), 4000U);
  std::filesystem::remove(path);
  platform::WavStreamTap refused("/nonexistent-dir/x.wav", false);
  Card card;
  EXPECT_FALSE(card.chip.SetStreamTap(&refused));
}

// Any traffic on the chip's ports (a damaged song, a stray program) keeps every voice inside the
// chip's memory and every output sample defined; run under the sanitizers this shows no read
// outside a table or the DRAM.
TEST(Gf1Registers, RandomTrafficStaysInsideTheChip) {
  Card card(256);
  std::mt19937 random(20261222);
  const uint16_t offsets[] = {0x000, 0x006, 0x102, 0x103, 0x104, 0x105, 0x107, 0x10F};
  for (int round = 0; round < 400; ++round) {
    for (int i = 0; i < 200; ++i) {
      const uint16_t port = kBase + offsets[random() % std::size(offsets)];
      switch (random() % 4) {
        case 0:
          card.chip.Write8(port, static_cast<uint8_t>(random()));
          break;
        case 1:
          card.chip.Write16(port, static_cast<uint16_t>(random()));
          break;
        case 2:
          card.chip.Read8(port);
          break;
        default:
          card.chip.Read16(port);
          break;
      }
    }
    card.Set8(0x4C, 0x03);
    card.chip.RenderSamples(random() % 600);
  }
  EXPECT_GT(card.out.frames(), 0U);
  for (int v = 0; v < 32; ++v) {
    EXPECT_LE(card.chip.voice(v).volume, 0xFFF);
    EXPECT_LE(card.chip.voice(v).pan, 15);
  }
}

}  // namespace
}  // namespace platform
