// Small MOD files built in code, a temporary drive C: to hold them, and a machine around it.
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

#include "modformat/mod_writer.h"
#include "platform/hosts/recordings.h"
#include "platform/machine/machine.h"

namespace sbtest {

// A sample as its header stores it; BuildMod writes its bytes (the data given here is not used).
using ModSample = modfile::SampleEntry;

// Sample s holds byte i = s * 37 + i, so a test can tell which bytes landed where.
inline uint8_t SampleByte(int s, uint32_t i) {
  return static_cast<uint8_t>(s * 37 + i);
}

inline std::array<uint8_t, 4> Cell(int sample, uint16_t period, uint8_t command, uint8_t param) {
  const modfile::CellBytes cell = modfile::EncodeCell(sample, period, command, param);
  return {cell.bytes[0], cell.bytes[1], cell.bytes[2], cell.bytes[3]};
}

struct ModSpec {
  std::string tag = "M.K.";  // any tag other than M.K., FLT4 and 8CHN makes the 15-sample layout
  bool fifteen = false;      // write the 15-sample layout (no tag)
  int channels = 4;
  std::vector<ModSample> samples;  // sample 1 first
  int patterns = 1;
  std::vector<std::vector<uint8_t>> patternData;  // filled by Put
  std::vector<uint8_t> orders{0};
  uint8_t songLength = 1;
  std::vector<uint8_t> appended;
  // When set, sample bytes are this value instead of SampleByte.
  int fill = -1;

  int patternBytes() const { return 64 * 4 * channels; }
  void Put(int pattern, int row, int channel, std::array<uint8_t, 4> cell) {
    while (static_cast<int>(patternData.size()) <= pattern)
      patternData.emplace_back(patternBytes(), 0);
    std::copy(cell.begin(), cell.end(),
              patternData[pattern].begin() + (row - 1) * 4 * channels + (channel - 1) * 4);
  }
};

inline std::vector<uint8_t> BuildMod(const ModSpec& mod) {
  modfile::ModuleImage image;
  image.fifteenSamples = mod.fifteen;
  image.tag = mod.tag;
  image.songLength = mod.songLength;
  std::copy_n(mod.orders.begin(), std::min<size_t>(mod.orders.size(), 128), image.order.begin());
  for (size_t s = 0; s < mod.samples.size(); ++s) {
    const ModSample& m = mod.samples[s];
    std::vector<uint8_t> data((uint32_t{m.lengthWords} * 2) & 0xFFFF);
    for (uint32_t i = 0; i < data.size(); ++i)
      data[i] = mod.fill >= 0 ? static_cast<uint8_t>(mod.fill) : SampleByte(int(s) + 1, i);
    image.samples.push_back(m);
    image.samples.back().data = std::move(data);
  }
  for (int p = 0; p < mod.patterns; ++p)
    image.patterns.push_back(p < static_cast<int>(mod.patternData.size())
                                 ? mod.patternData[p]
                                 : std::vector<uint8_t>(mod.patternBytes(), 0));
  image.trailer = mod.appended;
  return modfile::WriteModule(image);
}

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
