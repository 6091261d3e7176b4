// What the host records of a machine, as its configuration asks: the cards' own streams as WAV
// files (--sb-out, --gus-out) and the port log (--io-log). The machine's devices only hand their
// bytes on (capture.h); the files are the host's. Each file is written under a temporary name and
// put in place when the recordings end; a write that failed is said then, and leaves no file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/audio/wav_writer.h"
#include "platform/hosts/output_file.h"
#include "platform/machine/capture.h"

namespace platform {

class Machine;

// A card's stream into a WAV file. A WAV file has one format: a stream that starts again in
// another one starts the file afresh.
class WavStreamTap : public StreamTap {
 public:
  // sayWhenRefused: a file that cannot be made is named on stderr.
  WavStreamTap(std::string path, bool sayWhenRefused);
  ~WavStreamTap() override;  // closes the file as Close does, saying nothing
  bool Start(uint32_t rateHz, uint16_t channels, uint16_t bitsPerSample) override;
  void Write(const void* samples, size_t bytes) override;
  // Puts the file in place; false, with why, when a write failed (no file is left then). A
  // stream that never started leaves no file and is true.
  bool Close(std::string& why);
  void Discard() { file_.Discard(); }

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
  // Puts the log in place; false, with why, when a write failed (no log is left then).
  bool Close(std::string& why);
  void Discard();

 private:
  OutputFile output_;
  std::FILE* file_ = nullptr;
  std::string error_;
};

// The recordings of one machine, made right after it and gone before it: each file the config
// names is opened and tapped into the machine, and what the cards still hold is written out
// when the recordings end.
class Recordings {
 public:
  explicit Recordings(Machine& machine);
  ~Recordings();  // ends the recordings as End does, saying nothing
  Recordings(const Recordings&) = delete;
  Recordings& operator=(const Recordings&) = delete;

  // Whether every file the config names could be made (a file that cannot is said on stderr).
  bool opened() const { return opened_; }
  // Untaps the machine and puts the files in place; each file whose writing failed is named on
  // stderr after name ("quillbox: cannot write out.wav: No space left on device"), and the
  // result is false.
  bool End(const char* name);
  // Untaps the machine and drops the files: nothing is put in place.
  void Discard();

 private:
  Machine& machine_;
  WavStreamTap soundBlaster_;
  WavStreamTap ultraSound_;
  std::unique_ptr<FilePortLog> portLog_;
  bool opened_ = true;
  bool ended_ = false;
};

}  // namespace platform
