// The keyboard poll, the Esc probe, the Windows probe, the retrace wait and the DAC ports.
#include <cstdio>
#include <ostream>
#include <string>
#include "platform/devices/keys.h"
#include "platform/pc.h"
#include "screen/dac.h"
#include "tests/screen/screen_fixture.h"

using namespace screen;

namespace {

using platform::Key;
using InputTest = ScreenFixture;

TEST_F(InputTest, EmptyBufferGivesNoKey) {
  uint8_t scan = 9, character = 9;
  PollKey(scan, character);
  EXPECT_EQ(scan, 0);
  EXPECT_EQ(character, 0);
}

struct KeyCase {
  const char* name;
  Key key;
  bool numLock;
  uint8_t scan;
  uint8_t character;
};
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class PollKeyCodes : public ScreenFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PollKeyCodes, GivesScanThenCharacterAndTakesTheKey) {
  const KeyCase c = GetParam();
  if (c.numLock) Keys().Press(Key::kNumLock);
  Keys().Press(c.key);
  uint8_t scan = 0, character = 0;
  PollKey(scan, character);
  EXPECT_EQ(scan, c.scan);
  EXPECT_EQ(character, c.character);
  PollKey(scan, character);
  EXPECT_EQ(scan, 0);
  EXPECT_EQ(character, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, PollKeyCodes,
                         ::testing::Values(KeyCase{"GreyUp", Key::kUp, false, 0x48, 0xE0},
                                           KeyCase{"KeypadUp", Key::kKp8, false, 0x48, 0x00},
                                           KeyCase{"KeypadEight", Key::kKp8, true, 0x48, 0x38},
                                           KeyCase{"GreyDown", Key::kDown, false, 0x50, 0xE0},
                                           KeyCase{"Enter", Key::kEnter, false, 0x1C, 0x0D},
                                           KeyCase{"KeypadEnter", Key::kKpEnter, false, 0xE0, 0x0D},
                                           KeyCase{"Escape", Key::kEsc, false, 0x01, 0x1B}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(InputTest, EscapeHeldFollowsThePortNotTheBuffer) {
  EXPECT_FALSE(EscapeHeld());
  Keys().Down(Key::kEsc);
  EXPECT_TRUE(EscapeHeld());
  Keys().Up(Key::kEsc);
  EXPECT_FALSE(EscapeHeld());
  EXPECT_TRUE(pc::BiosKeyWaiting());  // the key stroke is still there
}

class WindowsProbe : public ScreenFixture,
                     public ::testing::WithParamInterface<std::pair<uint8_t, bool>> {
 protected:
  WindowsProbe() : ScreenFixture(WithAl(GetParam().first)) {}
  static platform::MachineConfig WithAl(uint8_t al) {
    platform::MachineConfig config = HeadlessConfig();
    config.windowsAl = al;
    return config;
  }
};

TEST_P(WindowsProbe, OnlyZeroAnd80hMeanNoWindows) {
  EXPECT_EQ(WindowsRunning(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(AlValues, WindowsProbe,
                         ::testing::Values(std::pair<uint8_t, bool>{0x00, false},
                                           std::pair<uint8_t, bool>{0x80, false},
                                           std::pair<uint8_t, bool>{0x01, true},
                                           std::pair<uint8_t, bool>{0x03, true},
                                           std::pair<uint8_t, bool>{0xFF, true}),
                         [](const auto& param) {
                           char name[24];
                           std::snprintf(name, sizeof name, "Al%02Xh%s", param.param.first,
                                         param.param.second ? "Windows" : "NoWindows");
                           return std::string(name);
                         });

TEST_F(InputTest, WaitRetraceReturnsAtTheStartOfEachNextRetrace) {
  WaitRetrace();
  const uint64_t first = platform::Video::FrameAt(machine_.Now());
  EXPECT_TRUE(platform::Video::InRetrace(machine_.Now()));
  WaitRetrace();  // called inside a retrace: waits for the next one
  EXPECT_EQ(platform::Video::FrameAt(machine_.Now()), first + 1);
  EXPECT_TRUE(platform::Video::InRetrace(machine_.Now()));
}

TEST_F(InputTest, DacWritesRunOnFromEntryToEntryAndKeepSixBits) {
  SetDacWriteIndex(0);
  for (int k = 0; k < 600; ++k) WriteDac(static_cast<uint8_t>(k));
  for (int e = 0; e < 200; ++e)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(Dac(static_cast<uint8_t>(e), c), (3 * e + c) % 256 & 63);
  SetDacWriteIndex(248);
  WriteDac(255);
  WriteDac(64);
  WriteDac(1);
  SetDacReadIndex(248);
  EXPECT_EQ(ReadDac(), 63);
  EXPECT_EQ(ReadDac(), 0);
  EXPECT_EQ(ReadDac(), 1);
  SetDacReadIndex(2);
  EXPECT_EQ(ReadDac(), 6);
}

}  // namespace
