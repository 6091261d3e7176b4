#include "platform/hosts/recordings.h"

#include <utility>

#include "platform/machine/machine.h"

namespace platform {

WavStreamTap::WavStreamTap(std::string path, bool sayWhenRefused)
    : path_(std::move(path)), sayWhenRefused_(sayWhenRefused) {}

bool WavStreamTap::Start(uint32_t rateHz, uint16_t channels, uint16_t bitsPerSample) {
  file_.Close();
  if (file_.Open(path_, rateHz, channels, bitsPerSample)) return true;
  if (sayWhenRefused_) std::fprintf(stderr, "quillbox: cannot write %s\n", path_.c_str());
  return false;
}

void WavStreamTap::Write(const void* samples, size_t bytes) {
  if (file_.isOpen()) file_.Write(samples, bytes);
}

FilePortLog::FilePortLog(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}

FilePortLog::~FilePortLog() {
  if (file_) std::fclose(file_);
}

void FilePortLog::Line(std::string_view line) {
  if (file_) std::fwrite(line.data(), 1, line.size(), file_);
}

Recordings::Recordings(Machine& machine)
    : machine_(machine),
      soundBlaster_(machine.config().sbOut, true),
      // The UltraSound's recording never said why it was not made.
      ultraSound_(machine.config().gusOut, false) {
  const MachineConfig& config = machine.config();
  TapCardStreams(machine, config.sbOut.empty() ? nullptr : &soundBlaster_,
                 config.gusOut.empty() ? nullptr : &ultraSound_);
  if (!config.ioLog.empty()) {
    portLog_ = std::make_unique<FilePortLog>(config.ioLog);
    machine.SetPortLog(portLog_.get());
  }
}

Recordings::~Recordings() {
  TapCardStreams(machine_, nullptr, nullptr);
  machine_.SetPortLog(nullptr);
}

}  // namespace platform
