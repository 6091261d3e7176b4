// The 8237 as a card sees it: programmed through its ports, moving bytes from conventional
// memory, wrapping inside its page, stopping or reloading at terminal count.
#include <gtest/gtest.h>

#include <vector>

#include "platform/devices/dma8237.h"

namespace {

using platform::Dma8237;

class Dma : public ::testing::Test {
 protected:
  Dma() : memory_(640 * 1024), dma_([this] { return memory_.data(); }, memory_.size()) {
    for (size_t i = 0; i < memory_.size(); ++i)
      memory_[i] = static_cast<uint8_t>(i * 7 + (i >> 16));
  }
  void Program(int ch, uint32_t physical, uint16_t countMinusOne, uint8_t modeBits) {
    dma_.Write8(0x0A, static_cast<uint8_t>(0x04 | ch));
    dma_.Write8(0x0C, 0);
    dma_.Write8(0x0B, static_cast<uint8_t>(modeBits | ch));
    const uint16_t addressPort = static_cast<uint16_t>(ch * 2);
    dma_.Write8(addressPort, static_cast<uint8_t>(physical));
    dma_.Write8(addressPort, static_cast<uint8_t>(physical >> 8));
    dma_.Write8(static_cast<uint16_t>(addressPort + 1), static_cast<uint8_t>(countMinusOne));
    dma_.Write8(static_cast<uint16_t>(addressPort + 1), static_cast<uint8_t>(countMinusOne >> 8));
    dma_.Write8(Dma8237::kPagePort[ch], static_cast<uint8_t>(physical >> 16));
    dma_.Write8(0x0A, static_cast<uint8_t>(ch));
  }
  std::vector<uint8_t> Take(int ch, int n) {
    std::vector<uint8_t> out;
    uint8_t b;
    for (int i = 0; i < n && dma_.TransferToDevice(ch, b); ++i) out.push_back(b);
    return out;
  }
  std::vector<uint8_t> memory_;
  Dma8237 dma_;
};

TEST_F(Dma, EveryChannelReadsItsOwnPageAndAddress) {
  for (int ch = 0; ch < 4; ++ch) {
    const uint32_t physical = 0x23458 + 0x10000 * ch;
    Program(ch, physical, 2, 0x48);
    EXPECT_EQ(Take(ch, 3), (std::vector<uint8_t>{memory_[physical], memory_[physical + 1],
                                                 memory_[physical + 2]}))
        << "channel " << ch;
  }
}

TEST_F(Dma, AddressWrapsInsideItsPage) {
  Program(1, 0x1FFFE, 3, 0x48);
  EXPECT_EQ(Take(1, 4), (std::vector<uint8_t>{memory_[0x1FFFE], memory_[0x1FFFF], memory_[0x10000],
                                              memory_[0x10001]}));
  EXPECT_EQ(dma_.currentAddress(1), 0x0002);
}

TEST_F(Dma, TerminalCountMasksOrReloads) {
  struct Case {
    uint8_t mode;
    bool maskedAfter;
  };
  for (Case c : {Case{0x48, true}, Case{0x58, false}}) {
    Program(1, 0x3000, 4, c.mode);
    EXPECT_EQ(Take(1, 5).size(), 5u);
    EXPECT_EQ(dma_.masked(1), c.maskedAfter) << "mode " << int(c.mode);
    EXPECT_EQ(dma_.Read8(0x08) & 0x02, 0x02);  // terminal count seen
    EXPECT_EQ(dma_.Read8(0x08) & 0x02, 0x00);  // and cleared by the read
    if (!c.maskedAfter) {
      EXPECT_EQ(dma_.currentAddress(1), 0x3000);
      EXPECT_EQ(Take(1, 1), std::vector<uint8_t>{memory_[0x3000]});
    } else {
      EXPECT_TRUE(Take(1, 1).empty());
    }
  }
}

TEST_F(Dma, MaskedChannelsGiveNothing) {
  EXPECT_TRUE(Take(1, 1).empty()) << "every channel starts masked";
  Program(1, 0x100, 10, 0x48);
  dma_.Write8(0x0A, 0x05);
  EXPECT_TRUE(Take(1, 1).empty());
  dma_.Write8(0x0E, 0);  // clear every mask
  EXPECT_EQ(Take(1, 1).size(), 1u);
  dma_.Write8(0x0F, 0x02);  // mask channel 1 only
  EXPECT_TRUE(Take(1, 1).empty());
  EXPECT_FALSE(dma_.masked(0));
}

TEST_F(Dma, CurrentRegistersReadThroughTheFlipFlop) {
  Program(1, 0x23458, 0x0AD3, 0x48);
  Take(1, 3);
  dma_.Write8(0x0C, 0);
  EXPECT_EQ(dma_.Read8(0x02), 0x5B);
  EXPECT_EQ(dma_.Read8(0x02), 0x34);
  EXPECT_EQ(dma_.Read8(0x03), 0xD0);
  EXPECT_EQ(dma_.Read8(0x03), 0x0A);
  EXPECT_EQ(dma_.Read8(0x83), 0x02);
}

TEST_F(Dma, DecrementModeAndAddressesPastMemory) {
  Program(1, 0x00501, 1, 0x68);
  EXPECT_EQ(Take(1, 2), (std::vector<uint8_t>{memory_[0x501], memory_[0x500]}));
  Program(1, 0xA0000, 1, 0x48);  // above the 640 KB arena: nothing drives the bus
  EXPECT_EQ(Take(1, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
}

TEST(DmaWithoutMemory, GivesFFAndDoesNotCrash) {
  Dma8237 dma({}, 0);
  dma.Write8(0x0A, 0x01);
  uint8_t b = 0;
  EXPECT_TRUE(dma.TransferToDevice(1, b));
  EXPECT_EQ(b, 0xFF);
  EXPECT_FALSE(dma.TransferToDevice(7, b));
}

}  // namespace
