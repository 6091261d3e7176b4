// What the host records of a machine, as its configuration asks: the cards' own streams as WAV
// files (--sb-out, --gus-out) and the port log (--io-log). The machine's devices only hand their
// bytes on (capture.h); the files are the host's.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/audio/wav_writer.h"
#include "platform/machine/capture.h"

namespace platform {

class Machine;

// A card's stream into a WAV file. A WAV file has one format: a stream that starts again in
// another one starts the file afresh.
class WavStreamTap : public StreamTap {
 public:
  // sayWhenRefused: a file that cannot be written is named on stderr.
  WavStreamTap(std::string path, bool sayWhenRefused);
  bool Start(uint32_t rateHz, uint16_t channels, uint16_t bitsPerSample) override;
  void Write(const void* samples, size_t bytes) override;

 private:
  std::string path_;
  bool sayWhenRefused_;
  WavWriter file_;
};

// The port log into a text file, written as it goes.
class FilePortLog : public PortLogSink {
 public:
  explicit FilePortLog(const std::string& path);
  ~FilePortLog() override;
  FilePortLog(const FilePortLog&) = delete;
  FilePortLog& operator=(const FilePortLog&) = delete;
  bool isOpen() const { return file_ != nullptr; }
  void Line(std::string_view line) override;

 private:
  std::FILE* file_ = nullptr;
};

// The recordings of one machine, made right after it and gone before it: each file the config
// names is opened and tapped into the machine, and what the cards still hold is written out
// when the recordings end.
class Recordings {
 public:
  explicit Recordings(Machine& machine);
  ~Recordings();
  Recordings(const Recordings&) = delete;
  Recordings& operator=(const Recordings&) = delete;

 private:
  Machine& machine_;
  WavStreamTap soundBlaster_;
  WavStreamTap ultraSound_;
  std::unique_ptr<FilePortLog> portLog_;
};

}  // namespace platform
