// The page's keyboard: the browser's key events (the physical key by its DOM code, and the
// character the reader's layout gives it) as the PC keyboard's, queued until the machine's next
// frame and handed on in order while the BIOS buffer has room, so a fast typist loses nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/devices/keys.h"

namespace platform {

class Keyboard;

// The PC key of a DOM KeyboardEvent.code ("KeyA", "Digit1", "ArrowUp", "Numpad0", "F12", ...), or
// nothing for a key the PC keyboard lacks.
std::optional<Key> KeyFromDomCode(std::string_view code);

class PageKeys {
 public:
  // A key went down. character: what the layout types with it (0 when it types nothing, or
  // when it is a command key); command: Ctrl or the left Alt is held, so a text key is a
  // command rather than typing.
  void KeyDown(std::string_view domCode, char32_t character, bool command);
  void KeyUp(std::string_view domCode);

  // Hands the waiting events to the keyboard, in order, up to the first keystroke the BIOS
  // buffer has no room for.
  void Deliver(Keyboard& keyboard);
  bool empty() const { return events_.empty(); }
  size_t size() const { return events_.size(); }

 private:
  struct Event {
    enum class Kind : uint8_t { kDown, kDownAsText, kText, kUp } kind;
    Key key = Key::kNone;
    uint8_t scan = 0;  // kText: the scan code the character arrives with
    uint8_t code = 0;  // kText: its code page 437 code
  };
  std::deque<Event> events_;
};

}  // namespace platform
