// The PC BIOS keystroke words of INT 16h function 10h, by key and modifier.
#include "platform/devices/keys.h"

#include <array>
#include <cctype>
#include <string>

namespace platform {

namespace {

// Translates between keys, their make codes, BIOS keystroke words, characters and script names.
// One constant table of these rows serves the lookups in both directions; letters are left out of
// it and computed from their place in the alphabet and a make code array. The functions hold no
// state, so modifiers and locks come in as arguments. The searches take the first matching row,
// which makes the table's order matter when two rows share a value.
struct KeyInfo {
  Key key;
  const char* name;
  uint8_t make;
  // Keystroke words with no modifier, Shift, Ctrl, Alt; 0 means the BIOS stores nothing.
  uint16_t normal, shift, ctrl, alt;
};

// clang-format off
constexpr KeyInfo kKeys[] = {
  {Key::k1, "1", 0x02, 0x0231, 0x0221, 0x0000, 0x7800},
  {Key::k2, "2", 0x03, 0x0332, 0x0340, 0x0300, 0x7900},
  {Key::k3, "3", 0x04, 0x0433, 0x0423, 0x0000, 0x7A00},
  {Key::k4, "4", 0x05, 0x0534, 0x0524, 0x0000, 0x7B00},
  {Key::k5, "5", 0x06, 0x0635, 0x0625, 0x0000, 0x7C00},
  {Key::k6, "6", 0x07, 0x0736, 0x075E, 0x071E, 0x7D00},
  {Key::k7, "7", 0x08, 0x0837, 0x0826, 0x0000, 0x7E00},
  {Key::k8, "8", 0x09, 0x0938, 0x092A, 0x0000, 0x7F00},
  {Key::k9, "9", 0x0A, 0x0A39, 0x0A28, 0x0000, 0x8000},
  {Key::k0, "0", 0x0B, 0x0B30, 0x0B29, 0x0000, 0x8100},
  {Key::kMinus, "Minus", 0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
  {Key::kEquals, "Equals", 0x0D, 0x0D3D, 0x0D2B, 0x0000, 0x8300},
  {Key::kBackspace, "Backspace", 0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
  {Key::kTab, "Tab", 0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500},
  {Key::kLeftBracket, "LeftBracket", 0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
  {Key::kRightBracket, "RightBracket", 0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
  {Key::kEnter, "Enter", 0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
  {Key::kSemicolon, "Semicolon", 0x27, 0x273B, 0x273A, 0x0000, 0x2700},
  {Key::kApostrophe, "Apostrophe", 0x28, 0x2827, 0x2822, 0x0000, 0x2800},
  {Key::kGrave, "Grave", 0x29, 0x2960, 0x297E, 0x0000, 0x2900},
  {Key::kBackslash, "Backslash", 0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
  {Key::kComma, "Comma", 0x33, 0x332C, 0x333C, 0x0000, 0x3300},
  {Key::kPeriod, "Period", 0x34, 0x342E, 0x343E, 0x0000, 0x3400},
  {Key::kSlash, "Slash", 0x35, 0x352F, 0x353F, 0x0000, 0x3500},
  {Key::kEsc, "Esc", 0x01, 0x011B, 0x011B, 0x011B, 0x0100},
  {Key::kSpace, "Space", 0x39, 0x3920, 0x3920, 0x3920, 0x3920},
  {Key::kF1, "F1", 0x3B, 0x3B00, 0x5400, 0x5E00, 0x6800},
  {Key::kF2, "F2", 0x3C, 0x3C00, 0x5500, 0x5F00, 0x6900},
  {Key::kF3, "F3", 0x3D, 0x3D00, 0x5600, 0x6000, 0x6A00},
  {Key::kF4, "F4", 0x3E, 0x3E00, 0x5700, 0x6100, 0x6B00},
  {Key::kF5, "F5", 0x3F, 0x3F00, 0x5800, 0x6200, 0x6C00},
  {Key::kF6, "F6", 0x40, 0x4000, 0x5900, 0x6300, 0x6D00},
  {Key::kF7, "F7", 0x41, 0x4100, 0x5A00, 0x6400, 0x6E00},
  {Key::kF8, "F8", 0x42, 0x4200, 0x5B00, 0x6500, 0x6F00},
  {Key::kF9, "F9", 0x43, 0x4300, 0x5C00, 0x6600, 0x7000},
  {Key::kF10, "F10", 0x44, 0x4400, 0x5D00, 0x6700, 0x7100},
  {Key::kF11, "F11", 0x57, 0x8500, 0x8700, 0x8900, 0x8B00},
  {Key::kF12, "F12", 0x58, 0x8600, 0x8800, 0x8A00, 0x8C00},
  // The grey cursor block: character E0h tells it from the keypad.
  {Key::kUp, "Up", 0x48, 0x48E0, 0x48E0, 0x8DE0, 0x9800},
  {Key::kDown, "Down", 0x50, 0x50E0, 0x50E0, 0x91E0, 0xA000},
  {Key::kLeft, "Left", 0x4B, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
  {Key::kRight, "Right", 0x4D, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
  {Key::kHome, "Home", 0x47, 0x47E0, 0x47E0, 0x77E0, 0x9700},
  {Key::kEnd, "End", 0x4F, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
  {Key::kPgUp, "PgUp", 0x49, 0x49E0, 0x49E0, 0x84E0, 0x9900},
  {Key::kPgDn, "PgDn", 0x51, 0x51E0, 0x51E0, 0x76E0, 0xA100},
  {Key::kInsert, "Insert", 0x52, 0x52E0, 0x52E0, 0x92E0, 0xA200},
  {Key::kDelete, "Delete", 0x53, 0x53E0, 0x53E0, 0x93E0, 0xA300},
  // The keypad; the digit keys are resolved by the NumLock state below. Alt with a digit key is
  // the Alt+keypad character entry, which stores nothing until Alt goes up.
  {Key::kKp7, "KP7", 0x47, 0x4700, 0x4737, 0x7700, 0x0000},
  {Key::kKp8, "KP8", 0x48, 0x4800, 0x4838, 0x8D00, 0x0000},
  {Key::kKp9, "KP9", 0x49, 0x4900, 0x4939, 0x8400, 0x0000},
  {Key::kKp4, "KP4", 0x4B, 0x4B00, 0x4B34, 0x7300, 0x0000},
  {Key::kKp5, "KP5", 0x4C, 0x4C00, 0x4C35, 0x8F00, 0x0000},
  {Key::kKp6, "KP6", 0x4D, 0x4D00, 0x4D36, 0x7400, 0x0000},
  {Key::kKp1, "KP1", 0x4F, 0x4F00, 0x4F31, 0x7500, 0x0000},
  {Key::kKp2, "KP2", 0x50, 0x5000, 0x5032, 0x9100, 0x0000},
  {Key::kKp3, "KP3", 0x51, 0x5100, 0x5133, 0x7600, 0x0000},
  {Key::kKp0, "KP0", 0x52, 0x5200, 0x5230, 0x9200, 0x0000},
  {Key::kKpPeriod, "KPPeriod", 0x53, 0x5300, 0x532E, 0x9300, 0x0000},
  {Key::kKpEnter, "KPEnter", 0x1C, 0xE00D, 0xE00D, 0xE00A, 0xA600},
  {Key::kKpPlus, "KPPlus", 0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
  {Key::kKpMinus, "KPMinus", 0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
  {Key::kKpMultiply, "KPMultiply", 0x37, 0x372A, 0x372A, 0x9600, 0x3700},
  {Key::kKpDivide, "KPDivide", 0x35, 0xE02F, 0xE02F, 0x9500, 0xA400},
  {Key::kNumLock, "NumLock", 0x45, 0, 0, 0, 0},
  {Key::kCapsLock, "CapsLock", 0x3A, 0, 0, 0, 0},
  {Key::kScrollLock, "ScrollLock", 0x46, 0, 0, 0, 0},
  {Key::kLeftShift, "Shift", 0x2A, 0, 0, 0, 0},
  {Key::kRightShift, "RShift", 0x36, 0, 0, 0, 0},
  {Key::kLeftCtrl, "Ctrl", 0x1D, 0, 0, 0, 0},
  {Key::kRightCtrl, "RCtrl", 0x1D, 0, 0, 0, 0},
  {Key::kLeftAlt, "Alt", 0x38, 0, 0, 0, 0},
  {Key::kRightAlt, "RAlt", 0x38, 0, 0, 0, 0},
};
// clang-format on

// Set-1 make codes of A..Z.
constexpr uint8_t kLetterMake[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Relies on kA to kZ standing together and in order in the enum, as do the letter conversions
// further down.
bool IsLetter(Key key) {
  return key >= Key::kA && key <= Key::kZ;
}
int LetterIndex(Key key) {
  return static_cast<int>(key) - static_cast<int>(Key::kA);
}

// Gives null for a key without a row, which includes the letters: callers have to handle those
// first.
const KeyInfo* Find(Key key) {
  for (const KeyInfo& info : kKeys)
    if (info.key == key) return &info;
  return nullptr;
}

// These are the keys whose character depends on NumLock. The period belongs here since it changes
// between Delete and '.'; the range test needs kKp0 to kKp9 to stay adjacent in the enum.
bool IsKeypadDigit(Key key) {
  return (key >= Key::kKp0 && key <= Key::kKp9) || key == Key::kKpPeriod;
}

// The casts matter: std::tolower is undefined for a negative char other than EOF.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// Different keys can share a code, as Up and keypad 8 do with 48h, so the result can't be turned
// back into a key. A key without a row, such as kNone, gives 0.
uint8_t MakeCode(Key key) {
  if (IsLetter(key)) return kLetterMake[LetterIndex(key)];
  const KeyInfo* info = Find(key);
  return info ? info->make : 0;
}

// The three lock keys count too: Keyboard::Down uses this to stop before it looks for a keystroke
// word.
bool IsModifierKey(Key key) {
  return key == Key::kLeftShift || key == Key::kRightShift || key == Key::kLeftCtrl ||
         key == Key::kRightCtrl || key == Key::kLeftAlt || key == Key::kRightAlt ||
         key == Key::kNumLock || key == Key::kCapsLock || key == Key::kScrollLock;
}

// Alt is tested before Ctrl and Ctrl before Shift, so with several held the first of them decides:
// Ctrl+Alt+A gives the Alt word.
std::optional<uint16_t> BiosKeyWord(Key key, Modifiers mods, bool numLock, bool capsLock) {
  if (IsLetter(key)) {
    const uint16_t scan = static_cast<uint16_t>(kLetterMake[LetterIndex(key)] << 8);
    const int i = LetterIndex(key);
    // Alt leaves the character byte zero: Alt+A is 1E00h.
    if (mods.alt) return scan;
    // Ctrl gives the letter's number from 1: Ctrl+A is 1E01h and Ctrl+Z, with i = 25, is 2C1Ah.
    if (mods.ctrl) return static_cast<uint16_t>(scan | (i + 1));
    // Shift and CapsLock cancel out, so A with both on gives 1E61h, a small 'a'.
    const bool upper = mods.shift != capsLock;
    return static_cast<uint16_t>(scan | ((upper ? 'A' : 'a') + i));
  }
  const KeyInfo* info = Find(key);
  if (!info) return std::nullopt;
  uint16_t word;
  if (mods.alt) {
    word = info->alt;
  } else if (mods.ctrl) {
    word = info->ctrl;
  } else if (IsKeypadDigit(key)) {
    // NumLock gives the digit; Shift inverts NumLock for the moment.
    word = (numLock != mods.shift) ? info->shift : info->normal;
  } else {
    // CapsLock has no say outside the letters: the 1 key still gives 0231h with it on.
    word = mods.shift ? info->shift : info->normal;
  }
  // Ctrl+1 and Alt with keypad 7 end here, as do the rows of the modifier and lock keys.
  if (word == 0) return std::nullopt;
  return word;
}

// Chooses a key and Shift only, never Ctrl, so a control character without a case below gets no
// key.
std::optional<KeyStroke> UsKeyForChar(char c) {
  if (c >= 'a' && c <= 'z')
    return KeyStroke{static_cast<Key>(static_cast<int>(Key::kA) + c - 'a'), false};
  if (c >= 'A' && c <= 'Z')
    return KeyStroke{static_cast<Key>(static_cast<int>(Key::kA) + c - 'A'), true};
  switch (c) {
    // Both line endings press Enter, whose word carries 0Dh; a typed line feed therefore arrives
    // as a carriage return.
    case '\r':
    case '\n':
      return KeyStroke{Key::kEnter, false};
    case '\t':
      return KeyStroke{Key::kTab, false};
    case '\b':
      return KeyStroke{Key::kBackspace, false};
    case 27:
      return KeyStroke{Key::kEsc, false};
    // Space and the control characters need their own cases because the table search accepts only
    // characters above ' '.
    case ' ':
      return KeyStroke{Key::kSpace, false};
    default:
      break;
  }
  // The punctuation and digit keys: the character without Shift, then with it.
  for (const KeyInfo& info : kKeys) {
    // Keypad keys are passed over so that '+' or '7' means the main block wherever the rows stand.
    // The second test relies on the enum, where the other keypad keys, the locks and the modifiers
    // follow kKpEnter.
    if (IsKeypadDigit(info.key) || info.key >= Key::kKpEnter) continue;
    // The bound on c also keeps character 0 from matching the function keys, whose words end in
    // 00h.
    if (info.normal >= 0x0100 && (info.normal & 0xFF) == static_cast<uint8_t>(c) && c > ' ')
      return KeyStroke{info.key, false};
    // For '!' the 1 key's shifted word 0221h ends in 21h, so the answer is that key with Shift.
    if (info.shift >= 0x0100 && (info.shift & 0xFF) == static_cast<uint8_t>(c) && c > ' ')
      return KeyStroke{info.key, true};
  }
  return std::nullopt;
}

// A one-letter name is resolved by arithmetic, as letters have no row; a digit such as "7" falls
// through to the table.
std::optional<Key> KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::kA) + c - 'A');
  }
  for (const KeyInfo& info : kKeys)
    if (EqualsIgnoreCase(name, info.name)) return info.key;
  // Second names for keys the table lists as "Esc" and "Enter".
  if (EqualsIgnoreCase(name, "Escape")) return Key::kEsc;
  if (EqualsIgnoreCase(name, "Return")) return Key::kEnter;
  // An empty name ends here too, since its length matches no row.
  return std::nullopt;
}

}  // namespace platform
