// The browser's key events on the PC keyboard.
#include "platform/hosts/browser/page_keys.h"

#include <array>
#include <utility>

#include "platform/devices/keyboard.h"
#include "platform/support/cp437.h"

namespace platform {

namespace {

// Translates browser key events for the PC keyboard in two stages. KeyDown and KeyUp look up the
// DOM code and append to events_; Deliver later empties that queue from the front. A text key
// becomes up to two entries, the key going down and then its character, so the character follows
// the reader's layout while the key keeps its physical place. An event that has to wait holds back
// those behind it, which keeps a release from overtaking its press.
struct DomKey {
  std::string_view code;
  Key key;
};

// clang-format off
constexpr std::array kDomKeys = {
  DomKey{"Minus", Key::kMinus}, DomKey{"Equal", Key::kEquals},
  DomKey{"BracketLeft", Key::kLeftBracket}, DomKey{"BracketRight", Key::kRightBracket},
  DomKey{"Semicolon", Key::kSemicolon}, DomKey{"Quote", Key::kApostrophe},
  DomKey{"Backquote", Key::kGrave}, DomKey{"Backslash", Key::kBackslash},
  DomKey{"Comma", Key::kComma}, DomKey{"Period", Key::kPeriod}, DomKey{"Slash", Key::kSlash},
  DomKey{"Enter", Key::kEnter}, DomKey{"Escape", Key::kEsc}, DomKey{"Space", Key::kSpace},
  DomKey{"Backspace", Key::kBackspace}, DomKey{"Tab", Key::kTab},
  DomKey{"ArrowUp", Key::kUp}, DomKey{"ArrowDown", Key::kDown}, DomKey{"ArrowLeft", Key::kLeft},
  DomKey{"ArrowRight", Key::kRight}, DomKey{"Home", Key::kHome}, DomKey{"End", Key::kEnd},
  DomKey{"PageUp", Key::kPgUp}, DomKey{"PageDown", Key::kPgDn}, DomKey{"Insert", Key::kInsert},
  DomKey{"Delete", Key::kDelete},
  DomKey{"NumpadDecimal", Key::kKpPeriod}, DomKey{"NumpadEnter", Key::kKpEnter},
  DomKey{"NumpadAdd", Key::kKpPlus}, DomKey{"NumpadSubtract", Key::kKpMinus},
  DomKey{"NumpadMultiply", Key::kKpMultiply}, DomKey{"NumpadDivide", Key::kKpDivide},
  DomKey{"NumLock", Key::kNumLock}, DomKey{"CapsLock", Key::kCapsLock},
  DomKey{"ScrollLock", Key::kScrollLock},
  DomKey{"ShiftLeft", Key::kLeftShift}, DomKey{"ShiftRight", Key::kRightShift},
  DomKey{"ControlLeft", Key::kLeftCtrl}, DomKey{"ControlRight", Key::kRightCtrl},
  DomKey{"AltLeft", Key::kLeftAlt}, DomKey{"AltRight", Key::kRightAlt},
};
// clang-format on

Key Offset(Key first, int by) {
  // Meaningful only where the enumerators from first on are consecutive, in the order of the
  // characters: "KeyC" gives kA + 2.
  return static_cast<Key>(static_cast<int>(first) + by);
}

// A run of keys named PREFIX plus one character: "KeyA".."KeyZ", "Digit0".."Digit9", ...
std::optional<Key> InRun(std::string_view code, std::string_view prefix, char low, char high,
                         Key first) {
  // The exact length keeps longer names out of a run: "F10" is not taken for "F1", nor "NumpadAdd"
  // for a keypad digit. It also means that back() has a character to read.
  if (code.size() != prefix.size() + 1 || !code.starts_with(prefix)) return std::nullopt;
  const char c = code.back();
  if (c < low || c > high) return std::nullopt;
  return Offset(first, c - low);
}

// Keys whose keystroke the page types from the layout's character (as the window's text input).
bool IsTextKey(Key key) {
  // A range test on enumerator values, so reordering Key changes which keys count as text.
  return key >= Key::kA && key <= Key::kSlash;
}

}  // namespace

std::optional<Key> KeyFromDomCode(std::string_view code) {
  if (auto key = InRun(code, "Key", 'A', 'Z', Key::kA)) return key;
  if (auto key = InRun(code, "Digit", '0', '9', Key::k0)) return key;
  if (auto key = InRun(code, "Numpad", '0', '9', Key::kKp0)) return key;
  if (auto key = InRun(code, "F", '1', '9', Key::kF1)) return key;
  // Two digits after the prefix can't match InRun, so these three are compared whole.
  if (code == "F10") return Key::kF10;
  if (code == "F11") return Key::kF11;
  if (code == "F12") return Key::kF12;
  for (const DomKey& entry : kDomKeys)
    if (entry.code == code) return entry.key;
  return std::nullopt;
}

void PageKeys::KeyDown(std::string_view domCode, char32_t character, bool command) {
  const std::optional<Key> key = KeyFromDomCode(domCode);
  const std::optional<uint8_t> code =
      character >= 0x20 ? Cp437FromUnicode(character) : std::nullopt;
  // The key goes alone when it is no text key, when it is a command, or when the layout types
  // nothing with it, as with a dead key.
  if (key && (!IsTextKey(*key) || command || character == 0)) {
    events_.push_back({Event::Kind::kDown, *key});
    return;
  }
  // Queued even if the character is dropped below, because KeyUp will queue the release either
  // way.
  if (key) events_.push_back({Event::Kind::kDownAsText, *key});
  if (!code) return;  // not in code page 437: not delivered
  // As the window gives it: a national character keeps the scan code of the key that typed it,
  // an ASCII one the scan code of its key on a US keyboard.
  uint8_t scan = key ? MakeCode(*key) : Keyboard::kNationalKeyScan;
  // On a German layout "KeyY" types 'z', so the scan code of Y is replaced by that of Z, while 'ü'
  // on "BracketLeft" keeps the bracket's.
  if (character < 0x80) {
    if (auto stroke = UsKeyForChar(static_cast<char>(character))) scan = MakeCode(stroke->key);
  }
  events_.push_back({Event::Kind::kText, Key::kNone, scan, *code});
}

void PageKeys::KeyUp(std::string_view domCode) {
  if (const std::optional<Key> key = KeyFromDomCode(domCode))
    events_.push_back({Event::Kind::kUp, *key});
}

void PageKeys::Deliver(Keyboard& keyboard) {
  constexpr int kRoom = kKeyBufferWords - 1;  // the BIOS keeps one word of its 16 free
  while (!events_.empty()) {
    const Event& event = events_.front();
    // Releases, modifiers and kDownAsText count as storing no keystroke, so a full buffer does not
    // stop them once they reach the front.
    const bool stores = event.kind == Event::Kind::kText ||
                        (event.kind == Event::Kind::kDown && !IsModifierKey(event.key));
    // Asked again for each event, since those just delivered may have filled the buffer. The event
    // stays at the front for the next call.
    if (stores && keyboard.waitingKeys() >= kRoom) return;
    switch (event.kind) {
      case Event::Kind::kDown:
        keyboard.Down(event.key);
        break;
      case Event::Kind::kDownAsText:
        keyboard.Down(event.key, false);
        break;
      case Event::Kind::kText:
        keyboard.TypeCp437(event.scan, event.code);
        break;
      case Event::Kind::kUp:
        keyboard.Up(event.key);
        break;
    }
    // Popped only after its use: event refers into the deque and would dangle.
    events_.pop_front();
  }
}

}  // namespace platform
