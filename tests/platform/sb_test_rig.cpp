#include "sb_test_rig.h"

#include <cstdio>

namespace sbtest {

Wav ReadWav(const std::string& path) {
  Wav wav;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return wav;
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  if (bytes.size() < 44) return wav;
  auto le = [&](size_t at, int count) {
    uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = (v << 8) | bytes[at + i];
    return v;
  };
  wav.channels = static_cast<uint16_t>(le(22, 2));
  wav.rate = le(24, 4);
  wav.bits = static_cast<uint16_t>(le(34, 2));
  uint32_t size = le(40, 4);
  wav.data.assign(bytes.begin() + 44,
                  bytes.begin() + 44 + std::min<size_t>(size, bytes.size() - 44));
  return wav;
}

}  // namespace sbtest
