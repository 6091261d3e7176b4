/*
 * Builds a machine that is headless whatever the config says, holds it together with its
 * recordings and the scope that makes it current, and passes each later call on to the machine or
 * the recordings.
 */
#include "platform/hosts/host_tool.h"

#include <utility>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/gf1.h"
#include "platform/devices/sound_blaster.h"
#include "platform/dos/dos.h"
#include "platform/hosts/recordings.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

MachineConfig Headless(MachineConfig config) {
  config.headless = true;
  return config;
}

}  // namespace

// Recordings and scope are built from *machine_, so the machine must stay the first member:
// members are built in declared order and destroyed in reverse, which ends the scope first and the
// machine last.
ToolMachine::ToolMachine(MachineConfig config)
    : machine_(std::make_unique<Machine>(Headless(std::move(config)))),
      recordings_(std::make_unique<Recordings>(*machine_)),
      scope_(std::make_unique<MachineScope>(*machine_)) {}

ToolMachine::~ToolMachine() = default;

uint32_t ToolMachine::mixRate() const {
  return machine_->audio().outputRate();
}

void ToolMachine::SetMixWanted(bool wanted) {
  machine_->audio().SetListening(wanted);
}

size_t ToolMachine::PullMix(int16_t* stereoFrames, size_t maxFrames) {
  return machine_->audio().Pull(stereoFrames, maxFrames);
}

std::filesystem::path ToolMachine::HostPath(std::string_view dosPath) const {
  return machine_->dos().Resolve(dosPath);
}

void ToolMachine::FlushCardRecordings() {
  // A card the machine lacks is found as null and skipped.
  if (auto* card = machine_->FindDevice<SoundBlaster>()) card->FlushOutput();
  if (auto* chip = machine_->FindDevice<Gf1>()) chip->FlushOutput();
}

bool ToolMachine::EndRecordings(const char* name) {
  return recordings_->End(name);
}

void ToolMachine::DiscardRecordings() {
  recordings_->Discard();
}

void ToolMachine::RunExitChain() {
  machine_->dos().RunExitChain();
}

}  // namespace platform
