#include "platform/audio/wav_writer.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/hosts/output_file.h"

namespace platform {

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;
// A run of frames this long goes to the file past the buffer, without a copy.
constexpr size_t kDirectBytes = size_t{64} << 10;

// Writes all of bytes to fd (a signal may cut a write short); false with errno on failure.
bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t done = ::write(fd, bytes, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    count -= static_cast<size_t>(done);
  }
  return true;
}

void PutLe(std::array<uint8_t, 44>& header, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) header[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::array<uint8_t, 44> Header(uint32_t rate, uint16_t channels, uint16_t bits) {
  std::array<uint8_t, 44> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  PutLe(h, 4, 36, 4);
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
  PutLe(h, 40, 0, 4);
  return h;
}

bool PutSize(std::FILE* file, long at, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return std::fseek(file, at, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, file) == 4;
}

}  // namespace

WavWriter::WavWriter() = default;

WavWriter::~WavWriter() {
  Discard();
}

const std::string& WavWriter::path() const {
  static const std::string kNone;
  return output_ ? output_->path() : kNone;
}

void WavWriter::Fail(std::string why) {
  if (error_.empty()) error_ = std::move(why);
}

bool WavWriter::Open(const std::string& path, uint32_t rateHz, uint16_t channels,
                     uint16_t bitsPerSample) {
  Discard();
  error_.clear();
  dataBytes_ = 0;
  partialBytes_ = 0;
  frameBytes_ = static_cast<uint16_t>(channels * (bitsPerSample / 8));
  if (frameBytes_ == 0 || frameBytes_ > sizeof partial_) {
    Fail("not a sample format of a WAV file");
    return false;
  }
  output_ = std::make_unique<OutputFile>(path);
  std::string why;
  if (!output_->Check(why) || !output_->Begin(why)) {
    Fail(why);
    output_.reset();
    return false;
  }
  file_ = std::fopen(output_->temporary().c_str(), "wb");
  // A large buffer: a minute of CD-rate audio in ten writes rather than two and a half thousand.
  if (file_ != nullptr) {
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferBytes);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
  }
  const auto header = Header(rateHz, channels, bitsPerSample);
  if (file_ == nullptr || std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
    Fail(std::strerror(errno));
    Discard();
    return false;
  }
  return true;
}

void WavWriter::Write(const void* samples, size_t bytes) {
  if (file_ == nullptr || failed() || bytes == 0) return;
  const auto* in = static_cast<const uint8_t*>(samples);
  if (dataBytes_ + partialBytes_ + bytes > kMaxDataBytes) {
    Fail("it would pass the 4 GB a WAV file can hold");
    return;
  }
  // First the frame that a previous write began.
  while (partialBytes_ > 0 && bytes > 0) {
    partial_[partialBytes_++] = *in++;
    --bytes;
    if (partialBytes_ < frameBytes_) continue;
    partialBytes_ = 0;
    if (std::fwrite(partial_, 1, frameBytes_, file_) != frameBytes_) {
      Fail(std::strerror(errno));
      return;
    }
    dataBytes_ += frameBytes_;
  }
  const size_t whole = bytes - bytes % frameBytes_;
  // What the buffer holds goes first; the header's sizes are later put in by absolute seeks.
  const bool written = whole < kDirectBytes
                           ? std::fwrite(in, 1, whole, file_) == whole
                           : std::fflush(file_) == 0 && WriteAll(::fileno(file_), in, whole);
  if (!written) {
    Fail(std::strerror(errno));
    return;
  }
  dataBytes_ += whole;
  std::memcpy(partial_, in + whole, bytes - whole);
  partialBytes_ = static_cast<uint16_t>(bytes - whole);
}

bool WavWriter::Close() {
  if (file_ == nullptr) return !failed();
  // A data chunk of odd size is followed by a pad byte, which the RIFF size counts.
  const bool pad = dataBytes_ % 2 != 0;
  if (!failed() && pad && std::fputc(0, file_) == EOF) Fail(std::strerror(errno));
  const auto data = static_cast<uint32_t>(dataBytes_);
  if (!failed() && (!PutSize(file_, 4, 36 + data + (pad ? 1 : 0)) || !PutSize(file_, 40, data)))
    Fail(std::strerror(errno));
  // Only what reached the disk counts as written.
  if (!failed() && std::fflush(file_) != 0) Fail(std::strerror(errno));
  // A device such as /dev/null has nothing to sync (EINVAL).
  if (!failed() && ::fsync(::fileno(file_)) != 0 && errno != EINVAL) Fail(std::strerror(errno));
  if (std::fclose(file_) != 0) Fail(std::strerror(errno));
  file_ = nullptr;
  std::string why;
  if (!failed() && !output_->Commit(why)) Fail(why);
  output_.reset();  // a file that failed is removed with its temporary name
  return !failed();
}

void WavWriter::Discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  output_.reset();
}

}  // namespace platform
