#include "platform/audio/wav_writer.h"

#include <array>

namespace platform {
namespace {

void PutLe(std::array<uint8_t, 44>& header, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) header[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::array<uint8_t, 44> Header(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t data) {
  std::array<uint8_t, 44> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  PutLe(h, 4, 36 + data, 4);
  PutLe(h, 16, 16, 4);
  PutLe(h, 20, 1, 2);
  PutLe(h, 22, channels, 2);
  PutLe(h, 24, rate, 4);
  PutLe(h, 28, rate * channels * (bits / 8), 4);
  PutLe(h, 32, static_cast<uint32_t>(channels * (bits / 8)), 2);
  PutLe(h, 34, bits, 2);
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  PutLe(h, 40, data, 4);
  return h;
}

}  // namespace

WavWriter::~WavWriter() {
  Close();
}

bool WavWriter::Open(const std::string& path, uint32_t rateHz, uint16_t channels,
                     uint16_t bitsPerSample) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  dataBytes_ = 0;
  auto header = Header(rateHz, channels, bitsPerSample, 0);
  std::fwrite(header.data(), 1, header.size(), file_);
  // Remember the format in the header itself; Finish rewrites only the two sizes.
  return true;
}

void WavWriter::Write(const void* samples, size_t bytes) {
  if (file_ == nullptr) return;
  std::fwrite(samples, 1, bytes, file_);
  dataBytes_ += static_cast<uint32_t>(bytes);
}

void WavWriter::Finish() {
  std::array<uint8_t, 4> size{};
  auto put = [&](long at, uint32_t value) {
    for (int i = 0; i < 4; ++i) size[i] = static_cast<uint8_t>(value >> (8 * i));
    std::fseek(file_, at, SEEK_SET);
    std::fwrite(size.data(), 1, 4, file_);
  };
  put(4, 36 + dataBytes_);
  put(40, dataBytes_);
}

void WavWriter::Close() {
  if (file_ == nullptr) return;
  Finish();
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace platform
