// The BIOS keystroke words, the type-ahead buffer and port 60h.
#include <gtest/gtest.h>

#include "platform/devices/keyboard.h"
#include "platform/devices/keys.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/support/cp437.h"

namespace {

using platform::Key;
using platform::Modifiers;

struct KeyCase {
  Key key;
  Modifiers mods;
  bool numLock;
  uint16_t word;
};

constexpr Modifiers kNone{}, kShift{true, false, false}, kCtrl{false, true, false},
    kAlt{false, false, true};

TEST(BiosKeyWords, FollowThePcConventions) {
  const KeyCase cases[] = {
      {Key::kA, kNone, false, 0x1E61},         {Key::kA, kShift, false, 0x1E41},
      {Key::kA, kCtrl, false, 0x1E01},         {Key::kZ, kCtrl, false, 0x2C1A},
      {Key::kA, kAlt, false, 0x1E00},          {Key::k1, kNone, false, 0x0231},
      {Key::k2, kShift, false, 0x0340},        {Key::k1, kAlt, false, 0x7800},
      {Key::kEnter, kNone, false, 0x1C0D},     {Key::kEsc, kNone, false, 0x011B},
      {Key::kBackspace, kNone, false, 0x0E08}, {Key::kSpace, kNone, false, 0x3920},
      {Key::kTab, kShift, false, 0x0F00},      {Key::kF1, kNone, false, 0x3B00},
      {Key::kF10, kNone, false, 0x4400},       {Key::kF1, kShift, false, 0x5400},
      {Key::kF1, kCtrl, false, 0x5E00},        {Key::kF1, kAlt, false, 0x6800},
      {Key::kF11, kNone, false, 0x8500},       {Key::kF12, kNone, false, 0x8600},
      {Key::kF12, kAlt, false, 0x8C00},        {Key::kUp, kNone, false, 0x48E0},
      {Key::kDown, kNone, false, 0x50E0},      {Key::kLeft, kNone, false, 0x4BE0},
      {Key::kRight, kNone, false, 0x4DE0},     {Key::kHome, kNone, true, 0x47E0},
      {Key::kDelete, kNone, false, 0x53E0},    {Key::kLeft, kCtrl, false, 0x73E0},
      {Key::kUp, kAlt, false, 0x9800},         {Key::kKp8, kNone, false, 0x4800},
      {Key::kKp8, kNone, true, 0x4838},        {Key::kKp8, kShift, true, 0x4800},
      {Key::kKp8, kShift, false, 0x4838},      {Key::kKp5, kNone, false, 0x4C00},
      {Key::kKpEnter, kNone, false, 0xE00D},   {Key::kKpPlus, kNone, false, 0x4E2B},
      {Key::kKpMinus, kNone, true, 0x4A2D},
  };
  for (const KeyCase& c : cases) {
    auto word = platform::BiosKeyWord(c.key, c.mods, c.numLock, false);
    ASSERT_TRUE(word.has_value()) << static_cast<int>(c.key);
    EXPECT_EQ(*word, c.word) << "key " << static_cast<int>(c.key) << " shift " << c.mods.shift
                             << " ctrl " << c.mods.ctrl << " alt " << c.mods.alt;
  }
  EXPECT_FALSE(platform::BiosKeyWord(Key::kLeftShift, kNone, false, false));
  EXPECT_FALSE(platform::BiosKeyWord(Key::k1, kCtrl, false, false));
  EXPECT_EQ(*platform::BiosKeyWord(Key::kA, kNone, false, true), 0x1E41);  // CapsLock
  EXPECT_EQ(*platform::BiosKeyWord(Key::kA, kShift, false, true), 0x1E61);
}

class Keys : public ::testing::Test {
 protected:
  Keys() : scope_(m_) {}
  platform::Machine m_{platform::MachineConfig{}};
  platform::MachineScope scope_;
  platform::Keyboard& kb() { return m_.keyboard(); }
};

TEST_F(Keys, BufferHoldsFifteenKeysInOrder) {
  for (int i = 0; i < 16; ++i) kb().Press(static_cast<Key>(static_cast<int>(Key::kA) + i));
  EXPECT_EQ(kb().waitingKeys(), 15);  // the 16th is dropped
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(pc::BiosKeyWaiting());
    EXPECT_EQ(pc::BiosReadKey() & 0xFF, 'a' + i);
  }
  EXPECT_FALSE(pc::BiosKeyWaiting());
  EXPECT_EQ(pc::BiosReadKey(), 0);  // an empty buffer gives 0
}

TEST_F(Keys, WaitingDoesNotRemoveAndEmptyPollLetsTimeGoOn) {
  const platform::Tick t0 = m_.Now();
  EXPECT_FALSE(pc::BiosKeyWaiting());
  EXPECT_GT(m_.Now(), t0);
  kb().Press(Key::kEsc);
  EXPECT_TRUE(pc::BiosKeyWaiting());
  EXPECT_TRUE(pc::BiosKeyWaiting());
  EXPECT_EQ(pc::BiosReadKey(), 0x011B);
}

TEST_F(Keys, Port60HoldsTheLastMakeOrBreakByte) {
  kb().Down(Key::kEsc);
  EXPECT_EQ(pc::PortRead8(0x60), 0x01);
  EXPECT_EQ(pc::PortRead8(0x60), 0x01);  // held: it stays
  kb().Up(Key::kEsc);
  EXPECT_EQ(pc::PortRead8(0x60), 0x81);
  EXPECT_TRUE(pc::BiosKeyWaiting());  // the keystroke is still in the buffer
  kb().Press(Key::kA, kShift);
  EXPECT_EQ(pc::PortRead8(0x60), 0xAA);  // Shift released last
  kb().Press(Key::kUp);
  EXPECT_EQ(pc::PortRead8(0x60), 0xC8);
}

TEST_F(Keys, HeldModifiersAndLocksShapeTheWords) {
  kb().Down(Key::kLeftCtrl);
  kb().Press(Key::kC);
  kb().Up(Key::kLeftCtrl);
  EXPECT_EQ(pc::BiosReadKey(), 0x2E03);
  kb().Press(Key::kKp2);
  EXPECT_EQ(pc::BiosReadKey(), 0x5000);
  kb().Press(Key::kNumLock);
  EXPECT_TRUE(kb().numLock());
  EXPECT_FALSE(pc::BiosKeyWaiting());  // the lock key stores nothing
  kb().Press(Key::kKp2);
  EXPECT_EQ(pc::BiosReadKey(), 0x5032);
}

TEST_F(Keys, TypedTextUsesUsKeysAndCodePage437) {
  struct Case {
    char32_t c;
    uint16_t word;
  };
  const Case cases[] = {{U'a', 0x1E61}, {U'Q', 0x1051}, {U'!', 0x0221}, {U'?', 0x353F},
                        {U' ', 0x3920}, {U'é', 0x5682}, {U'ü', 0x5681}, {U'ß', 0x56E1},
                        {U'£', 0x569C}, {U'\r', 0x1C0D}};
  for (const Case& c : cases) {
    ASSERT_TRUE(kb().TypeChar(c.c)) << static_cast<uint32_t>(c.c);
    EXPECT_EQ(pc::BiosReadKey(), c.word) << static_cast<uint32_t>(c.c);
  }
  EXPECT_FALSE(kb().TypeChar(U'€'));  // not in CP437: not delivered
  EXPECT_FALSE(kb().TypeChar(U'\x01'));
  EXPECT_FALSE(pc::BiosKeyWaiting());
  kb().Press(Key::kCapsLock);
  ASSERT_TRUE(kb().TypeChar(U'a'));  // typed text means the character, CapsLock or not
  EXPECT_EQ(pc::BiosReadKey(), 0x1E61);
}

TEST(Cp437, RoundTripsAndDecodesUtf8) {
  for (int code = 0x80; code < 0x100; ++code) {
    auto back = platform::Cp437FromUnicode(platform::UnicodeFromCp437(static_cast<uint8_t>(code)));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, code);
  }
  EXPECT_EQ(platform::DecodeUtf8("a\xC3\xA9\xE2\x94\x80"), std::u32string(U"aé─"));
  EXPECT_EQ(platform::DecodeUtf8("\xC3"), std::u32string(U"\uFFFD"));  // cut short
  EXPECT_EQ(platform::DecodeUtf8("\xFF"
                                 "b"),
            std::u32string(U"\uFFFDb"));  // not UTF-8
  EXPECT_EQ(platform::DecodeUtf8("\xE2\x28\xA1"), std::u32string(U"\uFFFD(\uFFFD"));
}

TEST(Cp437, GlyphsShowPictogramsAndEveryCharacterRoundTripsThroughUtf8) {
  EXPECT_EQ(platform::Cp437Glyph(0x01), U'\u263A');  // the smiley, where text has a control
  EXPECT_EQ(platform::UnicodeFromCp437(0x01), U'\x01');
  EXPECT_EQ(platform::Cp437Glyph(0x7F), U'\u2302');
  EXPECT_EQ(platform::Cp437Glyph(0x41), U'A');
  EXPECT_EQ(platform::Cp437Glyph(0xC4), platform::UnicodeFromCp437(0xC4));
  EXPECT_EQ(platform::Cp437BaseLetter(0x81), uint8_t{'u'});
  EXPECT_FALSE(platform::Cp437BaseLetter(0xB0));
  for (int code = 0; code < 0x100; ++code) {
    const char32_t glyph = platform::Cp437Glyph(static_cast<uint8_t>(code));
    std::string utf8;
    platform::AppendUtf8(utf8, glyph);
    EXPECT_EQ(platform::DecodeUtf8(utf8), std::u32string(1, glyph)) << code;
  }
  std::string wide;
  platform::AppendUtf8(wide, U'\U0001F600');
  EXPECT_EQ(wide, "\xF0\x9F\x98\x80");
}

TEST(KeyNames, ScriptNamesResolve) {
  EXPECT_EQ(platform::KeyFromName("a"), Key::kA);
  EXPECT_EQ(platform::KeyFromName("F12"), Key::kF12);
  EXPECT_EQ(platform::KeyFromName("kpenter"), Key::kKpEnter);
  EXPECT_EQ(platform::KeyFromName("PgDn"), Key::kPgDn);
  EXPECT_EQ(platform::KeyFromName("7"), Key::k7);
  EXPECT_FALSE(platform::KeyFromName("F13"));
  EXPECT_FALSE(platform::KeyFromName(""));
}

}  // namespace
