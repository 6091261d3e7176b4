// The keys of a PC keyboard and the PC BIOS's translation of a key with its modifiers into the
// word that INT 16h function 10h returns (scan code in the high byte, character in the low).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

enum class Key : uint8_t {
  kNone,
  // clang-format off
  kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM, kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW,
  kX, kY, kZ,
  k0, k1, k2, k3, k4, k5, k6, k7, k8, k9,
  kMinus, kEquals, kLeftBracket, kRightBracket, kSemicolon, kApostrophe, kGrave, kBackslash,
  kComma, kPeriod, kSlash,
  kEnter, kEsc, kSpace, kBackspace, kTab,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  // the grey cursor block
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kInsert, kDelete,
  // the numeric keypad
  kKp0, kKp1, kKp2, kKp3, kKp4, kKp5, kKp6, kKp7, kKp8, kKp9, kKpPeriod, kKpEnter, kKpPlus,
  kKpMinus, kKpMultiply, kKpDivide,
  kNumLock, kCapsLock, kScrollLock,
  kLeftShift, kRightShift, kLeftCtrl, kRightCtrl, kLeftAlt, kRightAlt,
  // clang-format on
  kCount
};

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The set-1 make code of a key (the byte port 60h shows while it goes down; break = make | 80h).
// Keys of the grey block send E0h first; this is the byte after it.
uint8_t MakeCode(Key key);
// The BIOS enhanced keystroke word for key with the modifiers and lock states, or nothing when the
// BIOS stores no keystroke (modifier and lock keys, combinations the BIOS ignores).
std::optional<uint16_t> BiosKeyWord(Key key, Modifiers mods, bool numLock, bool capsLock);
// The key and Shift state a US keyboard uses to type an ASCII character (32-126, 8, 9, 13, 27).
struct KeyStroke {
  Key key = Key::kNone;
  bool shift = false;
};
std::optional<KeyStroke> UsKeyForChar(char c);
// Key names of the test scripts ("A", "F10", "KPEnter", "PgUp", ...), case-insensitive.
std::optional<Key> KeyFromName(std::string_view name);
bool IsModifierKey(Key key);

}  // namespace platform
