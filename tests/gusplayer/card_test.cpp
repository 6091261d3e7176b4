// Card access: the port from ULTRASND and its console line, the frequency and volume tables, the
// reset sequence and DRAM writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gus_fixture.h"
#include "gusplayer/gus_card.h"
#include "gusplayer/gus_player.h"
#include "gusplayer/gus_state.h"

using namespace gusplayer;

namespace gustest {
namespace {

struct ConfigCase {
  const char* value;  // nullptr: unset
  uint16_t port;
  const char* line;  // nullptr: nothing printed
};

void PrintTo(const ConfigCase& c, std::ostream* os) {
  *os << (c.value ? c.value : "(unset)");
}

class ReadConfig : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ReadConfig, SetsThePortAndPrintsItsLine) {
  const ConfigCase& c = GetParam();
  auto config = FixtureConfig(std::filesystem::temp_directory_path());
  config.env.clear();
  config.env.emplace_back("ULTRASND", c.value ? c.value : "");
  platform::Machine machine(config);
  platform::MachineScope scope(machine);
  Gus.GusBasePort = 0x220;
  GusReadConfig();
  EXPECT_EQ(Gus.GusBasePort, c.port);
  const std::string& printed = machine.consoleTranscript();
  if (c.line) {
    EXPECT_EQ(printed, std::string(c.line) + "\r\n") << "console: " << printed;
  } else {
    EXPECT_EQ(printed, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ReadConfig,
    ::testing::Values(ConfigCase{nullptr, 0x220, nullptr},
                      ConfigCase{"240,1,1,5,5", 0x240, "Using UltraSound at base address 240h"},
                      ConfigCase{"220,1,1,11,5", 0x220, "Using UltraSound at base address 220h"},
                      ConfigCase{"260,3,3,7,7", 0x260, "Using UltraSound at base address 260h"},
                      ConfigCase{"2A0,1,1,5,5", 0x310, "Using UltraSound at base address 2A0h"},
                      ConfigCase{"x5y,", 0x250, "Using UltraSound at base address 250h"},
                      ConfigCase{"0x220,1", 0x220, nullptr}, ConfigCase{"220", 0x220, nullptr},
                      ConfigCase{"24,", 0x220, nullptr}));

TEST(FrequencyTable, HoldsRoundedValuesFromPeriod108On) {
  GusFillFrequencyTable();
  struct {
    int period;
    uint16_t value;
  } cases[] = {{856, 138}, {428, 276}, {214, 552}, {113, 1045}, {108, 1094},
               {907, 130}, {908, 130}, {107, 0},   {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(Gus.GusFrequencyTable[c.period], c.value) << c.period;
  EXPECT_EQ(GusFrequencyFor(909), 0);
  EXPECT_EQ(GusFrequencyFor(100000), 0);
}

TEST(VolumeLookup, RoundsHalfUpAndNeverPassesTheTable) {
  struct {
    uint16_t volume, master, index;
  } cases[] = {{63, 64, 63}, {0, 64, 0},   {63, 0, 0},   {1, 32, 1},   {1, 31, 0},
               {3, 32, 2},   {63, 32, 32}, {40, 48, 30}, {33, 33, 17}, {63, 63, 62}};
  for (const auto& c : cases)
    EXPECT_EQ(GusVolumeIndex(c.volume, c.master), c.index) << c.volume << " x " << c.master;
  EXPECT_EQ(GusVolumeValue(63, 64), 0xDF80);
  EXPECT_EQ(GusVolumeValue(0, 64), kGusSilentVolume);
  EXPECT_TRUE(std::is_sorted(GusVolumeTable, GusVolumeTable + kGusVolumeLevels));
}

TEST(AddressForms, RoundTripTwentyBitAddresses) {
  for (uint32_t a : {0u, 1u, 0x7Fu, 0x80u, 5000u, 0xFFFFu}) {
    EXPECT_EQ(Gf1AddressFromForms(Gf1AddressHigh(a), Gf1AddressLow(a)), a & 0xFFFF);
  }
  EXPECT_EQ(Gf1AddressHigh(0xFFFFF), 0x1FFF);
  EXPECT_EQ(Gf1AddressLow(0xFFFFF), 0xFE00);
}

using CardTest = GusFixture;

TEST_F(CardTest, ResetStopsEveryVoiceAndSilencesTheSongVoices) {
  GusResetCard();
  EXPECT_EQ(gf1_.mixWrites, (std::vector<uint8_t>{3, 0, 1}));
  EXPECT_EQ(Gus.GusMixerValue, 1);
  EXPECT_EQ(gf1_.Global(gf1::kReset), 3);
  EXPECT_EQ(gf1_.Global(gf1::kActiveVoices), 0xD3);
  EXPECT_EQ(gf1_.delayReads, 12);
  for (int v = 0; v < 32; ++v) {
    EXPECT_EQ(gf1_.Voice(static_cast<uint8_t>(v), gf1::kVoiceControl), 3) << v;
    EXPECT_EQ(gf1_.Voice(static_cast<uint8_t>(v), gf1::kRampControl), 3) << v;
    const bool song = v < 20;
    EXPECT_EQ(gf1_.Voice(static_cast<uint8_t>(v), gf1::kRampRate), song ? 0x3F : 0) << v;
    EXPECT_EQ(gf1_.Voice(static_cast<uint8_t>(v), gf1::kVolume), song ? 0x4E20 : 0) << v;
  }
  // The chip runs without its converter until every voice is stopped.
  std::vector<uint16_t> resets;
  for (const auto& w : gf1_.writes)
    if (w.reg == gf1::kReset) resets.push_back(w.value);
  EXPECT_EQ(resets, (std::vector<uint16_t>{0, 1, 3}));
  EXPECT_EQ(Gus.GusFrequencyTable[428], 276);
}

TEST_F(CardTest, DramWriteSetsBothAddressRegistersForEveryByte) {
  Gf1DramWrite(0x12345, 0xAB);
  Gf1DramWrite(0x00010, 0xCD);
  EXPECT_EQ(gf1_.dram[0x12345], 0xAB);
  EXPECT_EQ(gf1_.dram[0x00010], 0xCD);
  EXPECT_EQ(gf1_.Global(gf1::kDramAddressHigh), 0);
}

}  // namespace
}  // namespace gustest
