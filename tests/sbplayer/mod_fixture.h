// A temporary drive C: for the songs of a test, and a machine around it.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/hosts/recordings.h"
#include "platform/machine/machine.h"
#include "tests/support/mod_song.h"

namespace sbtest {

// A host folder that is drive C: for one test.
class TempDrive {
 public:
  TempDrive() {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("qbx_sb_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~TempDrive() { std::filesystem::remove_all(root_); }
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  const std::filesystem::path& root() const { return root_; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(root_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path root_;
};

// A machine in virtual time whose drive C: is a TempDrive, current for the test's life.
class MachineRig {
 public:
  explicit MachineRig(platform::SbModel model = platform::SbModel::kSb16, std::string rawOut = "",
                      uint8_t irq = 5, uint16_t port = 0x220, std::string ioLog = "") {
    platform::MachineConfig config;
    config.headless = true;
    config.driveC = drive.root().string();
    config.sbModel = model;
    config.sbIrq = irq;
    config.sbPort = port;
    config.sbOut = std::move(rawOut);
    config.ioLog = std::move(ioLog);
    config.gusModel = platform::GusModel::kNone;
    machine = std::make_unique<platform::Machine>(config);
    recordings = std::make_unique<platform::Recordings>(*machine);
    platform::SetCurrentMachine(machine.get());
  }
  ~MachineRig() { Close(); }
  void Close() {
    if (machine) platform::SetCurrentMachine(nullptr);
    recordings.reset();
    machine.reset();
  }

  TempDrive drive;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<platform::Recordings> recordings;  // rawOut and ioLog, as the host keeps them
};

}  // namespace sbtest
