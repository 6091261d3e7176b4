// Feeds arbitrary bytes to the PSF and BDF importers of qbx-datafile: each must either give a
// font or throw ImportError, never read outside its input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/builder/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  try {
    qbx::ImportPsf(bytes, "fuzz");
  } catch (const qbx::ImportError&) {
  }
  try {
    qbx::ImportBdf(std::string(bytes.begin(), bytes.end()), "fuzz");
  } catch (const qbx::ImportError&) {
  }
  return 0;
}
