#include "platform/devices/dma8237.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

namespace {
constexpr uint8_t kModeAutoInit = 0x10;
constexpr uint8_t kModeDecrement = 0x20;
constexpr uint8_t kCommandDisable = 0x04;  // controller disabled: no channel moves a byte
}  // namespace

Dma8237::Dma8237(MemoryView memory, size_t memoryBytes)
    : memory_(std::move(memory)), memoryBytes_(memoryBytes) {}

uint16_t Dma8237::currentAddress(int channel) const {
  return ValidChannel(channel) ? channel_[channel].address : 0;
}

uint16_t Dma8237::currentCount(int channel) const {
  return ValidChannel(channel) ? channel_[channel].count : 0;
}

void Dma8237::MasterClear() {
  for (Channel& c : channel_) c.masked = true;
  highByte_ = false;
  status_ = 0;
  command_ = 0;
}

void Dma8237::WriteAddressOrCount(int channel, bool isCount, uint8_t value) {
  Channel& c = channel_[channel];
  uint16_t& base = isCount ? c.baseCount : c.baseAddress;
  uint16_t& current = isCount ? c.count : c.address;
  // Writing a register sets both its base and its current copy, one byte per flip-flop state.
  base = highByte_ ? static_cast<uint16_t>((base & 0x00FF) | (value << 8))
                   : static_cast<uint16_t>((base & 0xFF00) | value);
  current = base;
  highByte_ = !highByte_;
}

uint8_t Dma8237::ReadAddressOrCount(int channel, bool isCount) {
  const Channel& c = channel_[channel];
  uint16_t current = isCount ? c.count : c.address;
  uint8_t value = static_cast<uint8_t>(highByte_ ? current >> 8 : current);
  highByte_ = !highByte_;
  return value;
}

uint8_t Dma8237::Read8(uint16_t port) {
  if (catchUp_) catchUp_();
  if (port <= 0x07) return ReadAddressOrCount(port >> 1, (port & 1) != 0);
  if (port == 0x08) return std::exchange(status_, 0);
  for (int ch = 0; ch < kChannels; ++ch)
    if (port == kPagePort[ch]) return channel_[ch].page;
  return 0xFF;
}

void Dma8237::Write8(uint16_t port, uint8_t value) {
  if (catchUp_) catchUp_();
  if (port <= 0x07) {
    WriteAddressOrCount(port >> 1, (port & 1) != 0, value);
    return;
  }
  switch (port) {
    case 0x08:
      command_ = value;
      return;
    case 0x0A:
      channel_[value & 3].masked = (value & 0x04) != 0;
      return;
    case 0x0B:
      channel_[value & 3].mode = value;
      return;
    case 0x0C:
      highByte_ = false;
      return;
    case 0x0D:
      MasterClear();
      return;
    case 0x0E:
      for (Channel& c : channel_) c.masked = false;
      return;
    case 0x0F:
      for (int ch = 0; ch < kChannels; ++ch) channel_[ch].masked = (value >> ch) & 1;
      return;
    default:
      break;
  }
  for (int ch = 0; ch < kChannels; ++ch)
    if (port == kPagePort[ch]) channel_[ch].page = value;
}

bool Dma8237::TransferToDevice(int channel, uint8_t& byte) {
  if (!ValidChannel(channel) || (command_ & kCommandDisable)) return false;
  Channel& c = channel_[channel];
  if (c.masked) return false;
  // The page register does not count: the address wraps inside its 64 KB page as on the chip.
  size_t physical = (static_cast<size_t>(c.page) << 16) | c.address;
  uint8_t* memory = memory_ ? memory_() : nullptr;
  byte = (memory && physical < memoryBytes_) ? memory[physical] : 0xFF;
  c.address = static_cast<uint16_t>((c.mode & kModeDecrement) ? c.address - 1 : c.address + 1);
  if (c.count-- == 0) ReachTerminalCount(channel);
  return true;
}

void Dma8237::ReachTerminalCount(int channel) {
  Channel& c = channel_[channel];
  status_ |= static_cast<uint8_t>(1u << channel);
  if (c.mode & kModeAutoInit) {
    c.address = c.baseAddress;
    c.count = c.baseCount;
  } else {
    c.masked = true;
  }
}

size_t Dma8237::TransferBlockToDevice(int channel, uint8_t* bytes, size_t count) {
  if (!ValidChannel(channel) || (command_ & kCommandDisable)) return 0;
  Channel& c = channel_[channel];
  const uint8_t* memory = memory_ ? memory_() : nullptr;
  const size_t page = static_cast<size_t>(c.page) << 16;
  const bool down = (c.mode & kModeDecrement) != 0;
  size_t moved = 0;
  // A run at a time: up to the terminal count, and counting up, up to the page's end.
  while (moved < count && !c.masked) {
    const size_t toTerminal = static_cast<size_t>(c.count) + 1;
    const size_t toWrap = down ? static_cast<size_t>(c.address) + 1 : 0x10000u - c.address;
    const size_t run = std::min({count - moved, toTerminal, toWrap});
    uint8_t* out = bytes + moved;
    if (down) {
      for (size_t i = 0; i < run; ++i) {
        const size_t physical = page | (c.address - i);
        out[i] = (memory && physical < memoryBytes_) ? memory[physical] : 0xFF;
      }
    } else {
      // Physical addresses past the arena's end read FFh.
      const size_t first = page | c.address;
      const size_t inside =
          memory && first < memoryBytes_ ? std::min(run, memoryBytes_ - first) : 0;
      if (inside > 0) std::memcpy(out, memory + first, inside);
      std::memset(out + inside, 0xFF, run - inside);
    }
    moved += run;
    c.address = static_cast<uint16_t>(down ? c.address - run : c.address + run);
    c.count = static_cast<uint16_t>(c.count - run);
    if (run == toTerminal) ReachTerminalCount(channel);
  }
  return moved;
}

}  // namespace platform
