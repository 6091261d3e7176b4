// What the machine lets its host record: the cards' own streams and the port log. The devices
// only hand their bytes on; the host owns the files they end in (recordings.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// A card's own stream as it comes out of the card, before the machine's mixer.
class StreamTap {
 public:
  virtual ~StreamTap() = default;
  // The stream begins, or begins again in another format: samples from here on are rateHz
  // frames a second of channels samples of bitsPerSample bits (8 unsigned, 16 signed
  // little-endian). False when the recording cannot take them (nothing is written then).
  virtual bool Start(uint32_t rateHz, uint16_t channels, uint16_t bitsPerSample) = 0;
  virtual void Write(const void* samples, size_t bytes) = 0;
};

// The port log: one line for every port access it is told of, with its line end.
class PortLogSink {
 public:
  virtual ~PortLogSink() = default;
  virtual void Line(std::string_view line) = 0;
};

}  // namespace platform
