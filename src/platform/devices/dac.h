// The VGA colour look-up table (ports 3C7h read index, 3C8h write index, 3C9h data): 256 entries
// of red, green and blue, six bits each, with the read and write indexes auto-incrementing over
// the three components and on to the next entry.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine/device.h"

namespace platform {

class Dac : public Device {
 public:
  bool timed() const override { return false; }
  Dac();
  uint8_t Read8(uint16_t port) override;
  void Write8(uint16_t port, uint8_t value) override;

  // The standard VGA default 256-colour palette (the mode set loads it).
  void LoadDefaultPalette();
  // Test and backend access: 768 six-bit values, entry i at 3i (red), 3i+1, 3i+2.
  const std::array<uint8_t, 768>& table() const { return table_; }
  uint8_t component(uint8_t entry, int rgb) const { return table_[entry * 3 + rgb]; }
  void SetEntry(uint8_t entry, uint8_t r, uint8_t g, uint8_t b);

 private:
  std::array<uint8_t, 768> table_{};
  uint16_t writePos_ = 0;  // entry x 3 + component, 0..767
  uint16_t readPos_ = 0;
  uint8_t writeIndex_ = 0;
};

// The standard VGA default palette as 768 six-bit values.
const std::array<uint8_t, 768>& DefaultVgaPalette();

}  // namespace platform
