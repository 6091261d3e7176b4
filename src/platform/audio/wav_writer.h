// A 16- or 8-bit PCM WAV file written as it goes; the header is completed on Close or destruction.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // bitsPerSample 8 (unsigned samples) or 16 (signed little-endian). False when it cannot open.
  bool Open(const std::string& path, uint32_t rateHz, uint16_t channels, uint16_t bitsPerSample);
  bool isOpen() const { return file_ != nullptr; }
  void Write(const void* samples, size_t bytes);
  void Close();

 private:
  void Finish();
  std::FILE* file_ = nullptr;
  uint32_t dataBytes_ = 0;
};

}  // namespace platform
