// The 8237 DMA controller of the PC's first four (8-bit) channels: the single-channel mask,
// mode and flip-flop ports, each channel's address, count and page registers, and the transfer of
// one byte from conventional memory to a card (the Sound Blaster asks for its bytes here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/machine/device.h"

namespace platform {

class Dma8237 : public Device {
 public:
  bool timed() const override { return false; }
  static constexpr int kChannels = 4;
  // Page register ports of channels 0-3, as the AT wires them.
  static constexpr uint16_t kPagePort[kChannels] = {0x87, 0x83, 0x81, 0x82};

  // memory gives the conventional-memory arena and its size when a transfer needs it (the arena
  // may not exist yet when the controller is built). Physical addresses past its end read FFh.
  using MemoryView = std::function<uint8_t*()>;
  Dma8237(MemoryView memory, size_t memoryBytes);

  // Called before a port access changes or shows the controller's state, so that a card that
  // renders lazily first takes the bytes it was due under the old programming.
  void SetCatchUp(std::function<void()> catchUp) { catchUp_ = std::move(catchUp); }

  uint8_t Read8(uint16_t port) override;
  void Write8(uint16_t port, uint8_t value) override;

  // One byte from memory to the device on channel (DACK). False, and nothing moves, while the
  // channel is masked; that includes a channel that reached its terminal count without
  // auto-initialise, which masks itself.
  bool TransferToDevice(int channel, uint8_t& byte);
  // The same for up to count bytes in a row: stops before the first that would give nothing and
  // returns how many moved.
  size_t TransferBlockToDevice(int channel, uint8_t* bytes, size_t count);

  // What a test or a tool wants to look at.
  bool masked(int channel) const { return ValidChannel(channel) && channel_[channel].masked; }
  uint16_t currentAddress(int channel) const;
  uint16_t currentCount(int channel) const;
  uint8_t mode(int channel) const { return ValidChannel(channel) ? channel_[channel].mode : 0; }

 private:
  struct Channel {
    uint16_t baseAddress = 0;
    uint16_t baseCount = 0;
    uint16_t address = 0;
    uint16_t count = 0;
    uint8_t page = 0;
    uint8_t mode = 0;
    bool masked = true;
  };
  static bool ValidChannel(int channel) { return channel >= 0 && channel < kChannels; }
  // The count ran past zero: the status bit, then auto-initialisation or the mask.
  void ReachTerminalCount(int channel);
  void MasterClear();
  void WriteAddressOrCount(int channel, bool isCount, uint8_t value);
  uint8_t ReadAddressOrCount(int channel, bool isCount);

  MemoryView memory_;
  size_t memoryBytes_;
  std::function<void()> catchUp_;
  Channel channel_[kChannels];
  bool highByte_ = false;  // the byte-pointer flip-flop
  uint8_t status_ = 0;     // terminal-count bits 0-3, cleared when read
  uint8_t command_ = 0;
};

}  // namespace platform
