// The BIOS keyboard buffer and the controller's data port.
#include "platform/devices/keyboard.h"

#include "platform/support/cp437.h"

namespace platform {

uint8_t Keyboard::Read8(uint16_t port) {
  return port == 0x60 ? port60_ : 0xFF;
}

bool Keyboard::Store(uint16_t word) {
  const int next = (tail_ + 1) % kKeyBufferWords;
  if (next == head_) return false;  // full: one slot always stays free
  buffer_[tail_] = word;
  tail_ = next;
  return true;
}

uint16_t Keyboard::ReadKey() {
  if (head_ == tail_) return 0;
  const uint16_t word = buffer_[head_];
  head_ = (head_ + 1) % kKeyBufferWords;
  return word;
}

Modifiers Keyboard::heldModifiers() const {
  Modifiers m;
  m.shift = held(Key::kLeftShift) || held(Key::kRightShift);
  m.ctrl = held(Key::kLeftCtrl) || held(Key::kRightCtrl);
  m.alt = held(Key::kLeftAlt) || held(Key::kRightAlt);
  return m;
}

void Keyboard::SetHeld(Key key, bool down) {
  held_[static_cast<size_t>(key)] = down;
}

void Keyboard::Down(Key key, bool store) {
  if (key == Key::kNone || key >= Key::kCount) return;
  const bool repeat = held(key);
  SetHeld(key, true);
  port60_ = MakeCode(key);
  if (!repeat && key == Key::kNumLock) numLock_ = !numLock_;
  if (!repeat && key == Key::kCapsLock) capsLock_ = !capsLock_;
  if (IsModifierKey(key) || !store) return;
  if (auto word = BiosKeyWord(key, heldModifiers(), numLock_, capsLock_)) Store(*word);
}

void Keyboard::Up(Key key) {
  if (key == Key::kNone || key >= Key::kCount) return;
  SetHeld(key, false);
  port60_ = static_cast<uint8_t>(MakeCode(key) | 0x80);
}

void Keyboard::Press(Key key, Modifiers mods) {
  // The modifiers go down first and up last, as fingers do it.
  const Modifiers before = heldModifiers();
  if (mods.shift && !before.shift) Down(Key::kLeftShift);
  if (mods.ctrl && !before.ctrl) Down(Key::kLeftCtrl);
  if (mods.alt && !before.alt) Down(Key::kLeftAlt);
  Down(key);
  Up(key);
  if (mods.alt && !before.alt) Up(Key::kLeftAlt);
  if (mods.ctrl && !before.ctrl) Up(Key::kLeftCtrl);
  if (mods.shift && !before.shift) Up(Key::kLeftShift);
}

bool Keyboard::TypeChar(char32_t c) {
  if (c < 0x80) {
    if (auto stroke = UsKeyForChar(static_cast<char>(c))) {
      // CapsLock would turn the case round; typed text means the character itself.
      const bool caps = capsLock_;
      capsLock_ = false;
      const int before = waitingKeys();
      Press(stroke->key, Modifiers{stroke->shift, false, false});
      capsLock_ = caps;
      return waitingKeys() != before;
    }
    return false;
  }
  const auto code = Cp437FromUnicode(c);
  if (!code) return false;
  // A character the US keyboard lacks comes as a national keyboard driver gives it: with the
  // scan code of a key (the 102nd key, where such layouts keep their extra letters), so that a
  // letter records it like any other typed character.
  return TypeCp437(kNationalKeyScan, *code);
}

}  // namespace platform
