// The keyboard: the BIOS type-ahead buffer of 16 words (15 keystrokes; a 16th is dropped), the
// controller's data port 60h holding the last make or break byte, the Shift/Ctrl/Alt state and the
// NumLock and CapsLock toggles (both start off).
//
// Test and backend access: Press(key, mods) presses and releases a key now; Down/Up hold and
// release one; TypeChar types a character as a US keyboard would (others of CP437 arrive with scan
// code 0, as Alt+keypad entry gives them).
#pragma once

#include <array>
#include <cstdint>

#include "platform/devices/keys.h"
#include "platform/machine/device.h"

namespace platform {

constexpr int kKeyBufferWords = 16;

class Keyboard : public Device {
 public:
  bool timed() const override { return false; }
  uint8_t Read8(uint16_t port) override;

  void Press(Key key, Modifiers mods = {});
  // store = false: the port and the held state only; the keystroke comes as text (the window's
  // text input delivers it with TypeCp437).
  void Down(Key key, bool store = true);
  void Up(Key key);
  // Types one character (Unicode); false when CP437 lacks it or the buffer is full.
  bool TypeChar(char32_t c);
  // A character for the key that was last pressed (the window's text input); false when dropped.
  // The scan code of the 102nd key of international keyboards (between left Shift and Z).
  static constexpr uint8_t kNationalKeyScan = 0x56;
  bool TypeCp437(uint8_t scan, uint8_t code) {
    return Store(static_cast<uint16_t>(scan << 8 | code));
  }

  // INT 16h functions 11h and 10h.
  bool KeyWaiting() const { return head_ != tail_; }
  uint16_t ReadKey();

  uint8_t lastScanByte() const { return port60_; }
  bool numLock() const { return numLock_; }
  bool capsLock() const { return capsLock_; }
  Modifiers heldModifiers() const;
  // The window follows the host keyboard's lock lights.
  void SetLocks(bool numLock, bool capsLock) {
    numLock_ = numLock;
    capsLock_ = capsLock;
  }
  bool held(Key key) const { return held_[static_cast<size_t>(key)]; }
  int waitingKeys() const { return (tail_ - head_ + kKeyBufferWords) % kKeyBufferWords; }
  // Stores a keystroke word; false when the buffer is full (the BIOS beeps and drops it).
  bool Store(uint16_t word);

 private:
  void SetHeld(Key key, bool down);
  std::array<uint16_t, kKeyBufferWords> buffer_{};
  int head_ = 0;
  int tail_ = 0;
  uint8_t port60_ = 0;
  bool numLock_ = false;
  bool capsLock_ = false;
  std::array<bool, static_cast<size_t>(Key::kCount)> held_{};
};

}  // namespace platform
