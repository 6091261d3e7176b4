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
#include "tests/support/temp_folder.h"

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

class GusFixture : public ::testing::Test {
 protected:
  GusFixture() : machine_(FixtureConfig(drive_.root())), scope_(machine_) {
    machine_.MapPorts(kBase, kBase + 0x0F, &gf1_);
    machine_.MapPorts(kBase + 0x100, kBase + 0x10F, &gf1_);
    gusplayer::Gus.GusBasePort = kBase;
  }
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    drive_.Write(name, bytes);
  }
  // Advances the machine by n of the player's timer interrupts.
  void Interrupts(int n) { machine_.AdvanceBy(static_cast<platform::Tick>(n) * kInterruptTicks); }

  testkit::TempFolder drive_{"qbx_gus"};
  FakeGf1 gf1_{kBase};
  platform::Machine machine_;
  platform::MachineScope scope_;
};

}  // namespace gustest
