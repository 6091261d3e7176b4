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
#include "tests/support/temp_folder.h"

namespace sbtest {

// A machine in virtual time whose drive C: is a folder of its own, current for the test's life.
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

  testkit::TempFolder drive{"qbx_sb"};
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<platform::Recordings> recordings;  // rawOut and ioLog, as the host keeps them
};

}  // namespace sbtest
