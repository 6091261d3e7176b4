// A machine with a stand-in GF1 at 240h and a drive C: in a temporary folder, for the player's
// tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fake_gf1.h"
#include "gusplayer/gus_card.h"
#include "gusplayer/gus_state.h"
#include "platform/machine/machine.h"
#include "tests/support/mod_song.h"

namespace gustest {

using testkit::ModSample;
using testkit::ModSong;

constexpr uint16_t kBase = 0x240;
constexpr platform::Tick kInterruptTicks = 1193;  // the player's timer divisor

inline platform::MachineConfig FixtureConfig(const std::filesystem::path& drive) {
  platform::MachineConfig config;
  config.headless = true;
  config.driveC = drive.string();
  config.gusModel = platform::GusModel::kNone;
  config.sbModel = platform::SbModel::kNone;
  return config;
}

// The same machine with a real GF1 at 240h, for the tests that play through the card.
inline platform::MachineConfig GusCardConfig(const std::filesystem::path& drive) {
  platform::MachineConfig config = FixtureConfig(drive);
  config.gusModel = platform::GusModel::kGus;
  config.gusPort = kBase;
  return config;
}

// Writes bytes as the file name in a drive folder.
inline void WriteDriveFile(const std::filesystem::path& drive, const std::string& name,
                           const std::vector<uint8_t>& bytes) {
  std::ofstream(drive / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A fresh, empty folder for one test's drive C:.
inline std::filesystem::path MakeDrive() {
  static int serial = 0;
  auto path = std::filesystem::temp_directory_path() /
              ("qbx_gus_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
  std::filesystem::create_directories(path);
  return path;
}

class GusFixture : public ::testing::Test {
 protected:
  GusFixture() : drive_(MakeDrive()), machine_(FixtureConfig(drive_)), scope_(machine_) {
    machine_.MapPorts(kBase, kBase + 0x0F, &gf1_);
    machine_.MapPorts(kBase + 0x100, kBase + 0x10F, &gf1_);
    gusplayer::Gus.GusBasePort = kBase;
  }
  ~GusFixture() override { std::filesystem::remove_all(drive_); }

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteDriveFile(drive_, name, bytes);
  }
  // Advances the machine by n of the player's timer interrupts.
  void Interrupts(int n) { machine_.AdvanceBy(static_cast<platform::Tick>(n) * kInterruptTicks); }

  std::filesystem::path drive_;
  FakeGf1 gf1_{kBase};
  platform::Machine machine_;
  platform::MachineScope scope_;
};

}  // namespace gustest
