/*
 * Turns a machine's card streams and port log into host files that are put in place only when
 * closed without an error. Construction hands the sinks to the machine; ending detaches them
 * before closing each file, and discarding detaches them but commits nothing. Both call into the
 * machine, so it must outlive the recordings.
 */
#include "platform/hosts/recordings.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/machine/machine.h"

namespace platform {

WavStreamTap::WavStreamTap(std::string path, bool sayWhenRefused)
    : path_(std::move(path)), sayWhenRefused_(sayWhenRefused) {}

WavStreamTap::~WavStreamTap() {
  std::string ignored;
  Close(ignored);
}

bool WavStreamTap::Start(uint32_t rateHz, uint16_t channels, uint16_t bitsPerSample) {
  // The stream in its old format gives way to the new one.
  file_.Discard();
  if (file_.Open(path_, rateHz, channels, bitsPerSample)) return true;
  if (sayWhenRefused_)
    std::fprintf(stderr, "quillbox: cannot write %s: %s\n", path_.c_str(), file_.error().c_str());
  return false;
}

void WavStreamTap::Write(const void* samples, size_t bytes) {
  if (file_.isOpen()) file_.Write(samples, bytes);
}

bool WavStreamTap::Close(std::string& why) {
  if (file_.Close()) return true;
  why = file_.error();
  return false;
}

FilePortLog::FilePortLog(const std::string& path) : output_(path) {
  // On failure file_ stays null and error_ keeps the reason, which Close later hands back.
  if (!output_.Check(error_) || !output_.Begin(error_)) return;
  file_ = std::fopen(output_.temporary().c_str(), "w");
  if (file_ == nullptr) error_ = std::strerror(errno);
}

FilePortLog::~FilePortLog() {
  std::string ignored;
  Close(ignored);
}

// The first failed write sticks in error_: later lines are dropped, and Close then refuses to
// commit a log with a gap.
void FilePortLog::Line(std::string_view line) {
  if (file_ && error_.empty() && std::fwrite(line.data(), 1, line.size(), file_) != line.size())
    error_ = std::strerror(errno);
}

bool FilePortLog::Close(std::string& why) {
  // Never opened, or closed before: a repeated Close gives the first one's result again.
  if (file_ == nullptr) {
    why = error_;
    return error_.empty();
  }
  // Buffered bytes may reach the disk only here, so a full disk can first show now; the commit has
  // to wait for this result.
  if (std::fclose(file_) != 0 && error_.empty()) error_ = std::strerror(errno);
  file_ = nullptr;
  if (error_.empty()) output_.Commit(error_);
  // Does nothing after a successful commit, which cleared the temporary name; otherwise it removes
  // the partial log.
  output_.Discard();
  why = error_;
  return error_.empty();
}

void FilePortLog::Discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  output_.Discard();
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
    if (!portLog_->isOpen()) {
      std::string why;
      // Called only to fetch the reason the constructor kept.
      portLog_->Close(why);
      std::fprintf(stderr, "quillbox: cannot write %s: %s\n", config.ioLog.c_str(), why.c_str());
      portLog_.reset();
      opened_ = false;
    }
    machine.SetPortLog(portLog_.get());
  }
}

Recordings::~Recordings() {
  if (!ended_) End(nullptr);
}

bool Recordings::End(const char* name) {
  ended_ = true;
  TapCardStreams(machine_, nullptr, nullptr);
  machine_.SetPortLog(nullptr);
  bool ok = true;
  std::string why;
  // A failure clears ok but does not stop the remaining files from being closed.
  const auto close = [&](const std::string& path, auto& file) {
    if (file.Close(why)) return;
    ok = false;
    if (name) std::fprintf(stderr, "%s: cannot write %s: %s\n", name, path.c_str(), why.c_str());
  };
  const MachineConfig& config = machine_.config();
  close(config.sbOut, soundBlaster_);
  close(config.gusOut, ultraSound_);
  if (portLog_) close(config.ioLog, *portLog_);
  return ok;
}

void Recordings::Discard() {
  // Keeps the destructor from calling End, which would close the files as finished recordings.
  ended_ = true;
  TapCardStreams(machine_, nullptr, nullptr);
  machine_.SetPortLog(nullptr);
  soundBlaster_.Discard();
  ultraSound_.Discard();
  if (portLog_) portLog_->Discard();
}

}  // namespace platform
