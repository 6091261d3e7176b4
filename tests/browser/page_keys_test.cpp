// The page's keyboard: DOM key events become the keystrokes the window would give, in order,
// and wait for room in the BIOS buffer rather than being dropped.
#include "platform/hosts/browser/page_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/devices/keyboard.h"

namespace platform {
namespace {

std::vector<uint16_t> Taken(Keyboard& keyboard) {
  std::vector<uint16_t> words;
  while (keyboard.KeyWaiting()) words.push_back(keyboard.ReadKey());
  return words;
}

TEST(PageKeys, KeysTypeWhatTheWindowWouldType) {
  struct Case {
    const char* code;
    char32_t character;
    bool command;
    uint16_t word;
  };
  const Case cases[] = {
      {"KeyN", U'n', false, 0x316E},         // a letter: its US scan code and the character
      {"KeyQ", U'a', false, 0x1E61},         // AZERTY's A key: the character's US key
      {"Digit2", U'\u00e9', false, 0x0382},  // a national character keeps its key's scan code
      {"IntlBackslash", U'<', false, 0x333C}, {"Space", U' ', false, 0x3920},
      {"Enter", U'\r', false, 0x1C0D},        {"F6", 0, false, 0x4000},
      {"ArrowUp", 0, false, 0x48E0},
  };
  for (const Case& c : cases) {
    Keyboard keyboard;
    PageKeys keys;
    keys.KeyDown(c.code, c.character, c.command);
    keys.KeyUp(c.code);
    keys.Deliver(keyboard);
    EXPECT_EQ(Taken(keyboard), std::vector<uint16_t>{c.word}) << c.code;
    EXPECT_TRUE(keys.empty());
  }
}

TEST(PageKeys, AFastTypistWaitsForRoomInsteadOfLosingKeys) {
  Keyboard keyboard;
  PageKeys keys;
  for (int i = 0; i < 40; ++i) {
    keys.KeyDown("KeyA", U'a', false);
    keys.KeyUp("KeyA");
  }
  keys.Deliver(keyboard);
  EXPECT_EQ(keyboard.waitingKeys(), kKeyBufferWords - 1);
  size_t typed = Taken(keyboard).size();
  while (!keys.empty()) {
    keys.Deliver(keyboard);
    typed += Taken(keyboard).size();
  }
  EXPECT_EQ(typed, 40u);
}

TEST(PageKeys, KeysThePcLacksTypeNothingButTheirCharacter) {
  EXPECT_FALSE(KeyFromDomCode("MetaLeft"));
  EXPECT_FALSE(KeyFromDomCode("KeyAB"));
  EXPECT_EQ(KeyFromDomCode("Numpad7"), Key::kKp7);
  EXPECT_EQ(KeyFromDomCode("F12"), Key::kF12);
  Keyboard keyboard;
  PageKeys keys;
  keys.KeyDown("MetaLeft", 0, false);
  keys.KeyDown("KeyC", U'\u20ac', false);  // no euro sign in code page 437
  keys.Deliver(keyboard);
  EXPECT_FALSE(keyboard.KeyWaiting());
}

}  // namespace
}  // namespace platform
