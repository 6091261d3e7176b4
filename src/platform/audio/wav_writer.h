// A 16- or 8-bit PCM WAV file written as it goes, under a temporary name beside its place: Close
// completes the header and puts the file in place only when every byte reached the disk, so a
// failed write leaves nothing under the file's name. A WAV file's sizes are 32-bit: a file that
// would pass them is refused (the write fails) rather than given a wrapped size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

class OutputFile;

class WavWriter {
 public:
  // The most sample bytes a WAV file can hold (its RIFF size, the data and the header, counts
  // in 32 bits).
  static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 44;

  WavWriter();
  ~WavWriter();  // an unclosed file is discarded
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // bitsPerSample 8 (unsigned samples) or 16 (signed little-endian). False, with error() saying
  // why, when it cannot be made.
  bool Open(const std::string& path, uint32_t rateHz, uint16_t channels, uint16_t bitsPerSample);
  bool isOpen() const { return file_ != nullptr; }
  // Only whole frames reach the file; a part of a frame waits for the rest of it.
  void Write(const void* samples, size_t bytes);
  // Completes the file and puts it in place; false, with error() saying why, when any write
  // failed (nothing is left under the name then). Closing a writer that is not open is true.
  bool Close();
  // Drops the file: nothing is put in place.
  void Discard();
  // Whether a write has failed; the reason, as "No space left on device".
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& path() const;

 private:
  void Fail(std::string why);
  std::unique_ptr<OutputFile> output_;
  std::unique_ptr<char[]> buffer_;  // the file's (declared first: it outlives the file)
  std::FILE* file_ = nullptr;
  uint64_t dataBytes_ = 0;
  uint16_t frameBytes_ = 1;
  uint8_t partial_[8] = {};  // the start of a frame whose rest has not come yet
  uint16_t partialBytes_ = 0;
  std::string error_;
};

}  // namespace platform
