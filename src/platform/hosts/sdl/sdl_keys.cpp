// SDL scan codes to PC keys.
#include "platform/hosts/sdl/sdl_keys.h"

namespace platform {

// Maps four runs of keys by their offset from the run's first key: SDL_SCANCODE_C is A + 2, so it
// becomes kA + 2. This needs Key to list the letters, 1 to 9, F1 to F12 and keypad 1 to 9
// consecutively and in SDL's order; a key inserted into one of those runs would shift the keys
// after it without a compile error.
Key KeyFromSdlScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::kA) + (code - SDL_SCANCODE_A));
  // SDL numbers 0 after 9, not before 1, so the run stops at 9 and 0 has its own case below. The
  // keypad's 0 is split off in the same way.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::k1) + (code - SDL_SCANCODE_1));
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::kF1) + (code - SDL_SCANCODE_F1));
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
    return static_cast<Key>(static_cast<int>(Key::kKp1) + (code - SDL_SCANCODE_KP_1));
  switch (code) {
    case SDL_SCANCODE_0:
      return Key::k0;
    case SDL_SCANCODE_MINUS:
      return Key::kMinus;
    case SDL_SCANCODE_EQUALS:
      return Key::kEquals;
    case SDL_SCANCODE_LEFTBRACKET:
      return Key::kLeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
      return Key::kRightBracket;
    case SDL_SCANCODE_SEMICOLON:
      return Key::kSemicolon;
    case SDL_SCANCODE_APOSTROPHE:
      return Key::kApostrophe;
    case SDL_SCANCODE_GRAVE:
      return Key::kGrave;
    case SDL_SCANCODE_BACKSLASH:
      return Key::kBackslash;
    // The extra key of ISO keyboards, beside the left Shift, has its own scan code; the program
    // cannot tell it from the other backslash key.
    case SDL_SCANCODE_NONUSBACKSLASH:
      return Key::kBackslash;
    case SDL_SCANCODE_COMMA:
      return Key::kComma;
    case SDL_SCANCODE_PERIOD:
      return Key::kPeriod;
    case SDL_SCANCODE_SLASH:
      return Key::kSlash;
    case SDL_SCANCODE_RETURN:
      return Key::kEnter;
    case SDL_SCANCODE_ESCAPE:
      return Key::kEsc;
    case SDL_SCANCODE_SPACE:
      return Key::kSpace;
    case SDL_SCANCODE_BACKSPACE:
      return Key::kBackspace;
    case SDL_SCANCODE_TAB:
      return Key::kTab;
    case SDL_SCANCODE_UP:
      return Key::kUp;
    case SDL_SCANCODE_DOWN:
      return Key::kDown;
    case SDL_SCANCODE_LEFT:
      return Key::kLeft;
    case SDL_SCANCODE_RIGHT:
      return Key::kRight;
    case SDL_SCANCODE_HOME:
      return Key::kHome;
    case SDL_SCANCODE_END:
      return Key::kEnd;
    case SDL_SCANCODE_PAGEUP:
      return Key::kPgUp;
    case SDL_SCANCODE_PAGEDOWN:
      return Key::kPgDn;
    case SDL_SCANCODE_INSERT:
      return Key::kInsert;
    case SDL_SCANCODE_DELETE:
      return Key::kDelete;
    case SDL_SCANCODE_KP_0:
      return Key::kKp0;
    case SDL_SCANCODE_KP_PERIOD:
      return Key::kKpPeriod;
    case SDL_SCANCODE_KP_ENTER:
      return Key::kKpEnter;
    case SDL_SCANCODE_KP_PLUS:
      return Key::kKpPlus;
    case SDL_SCANCODE_KP_MINUS:
      return Key::kKpMinus;
    case SDL_SCANCODE_KP_MULTIPLY:
      return Key::kKpMultiply;
    case SDL_SCANCODE_KP_DIVIDE:
      return Key::kKpDivide;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return Key::kNumLock;
    case SDL_SCANCODE_CAPSLOCK:
      return Key::kCapsLock;
    case SDL_SCANCODE_SCROLLLOCK:
      return Key::kScrollLock;
    case SDL_SCANCODE_LSHIFT:
      return Key::kLeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::kRightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::kLeftCtrl;
    case SDL_SCANCODE_RCTRL:
      return Key::kRightCtrl;
    case SDL_SCANCODE_LALT:
      return Key::kLeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::kRightAlt;
    // Callers must expect kNone for keys without a counterpart here, such as F13.
    default:
      return Key::kNone;
  }
}

bool IsTextKey(Key key) {
  // Goes by the order of Key: whatever is declared from kA to kSlash counts as text, so a new
  // enumerator placed between them changes the answer.
  return (key >= Key::kA && key <= Key::kSlash);
}

bool IsKeyWithOwnText(Key key) {
  // Also a range in Key's order. Keypad Enter is taken out by name because it gives no character
  // as text input.
  return key == Key::kSpace || (key >= Key::kKp0 && key <= Key::kKpDivide && key != Key::kKpEnter);
}

}  // namespace platform
