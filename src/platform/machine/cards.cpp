// The sound cards of the machine, as the options ask for them.
#include <memory>
#include <utility>

#include "platform/audio/ac_coupling.h"
#include "platform/audio/audio_mixer.h"
#include "platform/devices/dma8237.h"
#include "platform/devices/gf1.h"
#include "platform/devices/sound_blaster.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

void InstallDmaAndSoundBlaster(Machine& machine) {
  const MachineConfig& config = machine.config();
  auto* dma = machine.AddDevice(std::make_unique<Dma8237>(
      [&machine] { return machine.conventionalMemory(); }, kConventionalMemoryBytes));
  machine.MapPorts(0x00, 0x0F, dma);
  for (uint16_t page : Dma8237::kPagePort) machine.MapPorts(page, page, dma);

  // No card: nothing answers the card's ports, so every one of them reads FFh.
  if (config.sbModel == SbModel::kNone) return;
  SoundBlasterWiring wiring;
  wiring.now = [&machine] { return machine.Now(); };
  wiring.raiseIrq = [&machine](uint8_t line) { machine.RaiseIrq(line); };
  wiring.dma = dma;
  wiring.dmaChannel = 1;
  AudioInput* input = machine.audio().AddInput("sb", config.sbGainDb);
  auto coupled = std::make_shared<AcCoupledInput>(input);
  wiring.audio = [coupled] { return coupled.get(); };
  auto* card = machine.AddDevice(std::make_unique<SoundBlaster>(config.sbModel, config.sbPort,
                                                                config.sbIrq, std::move(wiring)));
  machine.MapPorts(config.sbPort, static_cast<uint16_t>(config.sbPort + 0x0F), card);
  // The card renders lazily: before the controller is reprogrammed it takes what it was due.
  dma->SetCatchUp([card, &machine] { card->AdvanceTo(machine.Now()); });
}

}  // namespace

void TapCardStreams(Machine& machine, StreamTap* soundBlaster, StreamTap* ultraSound) {
  if (auto* card = machine.FindDevice<SoundBlaster>()) card->SetStreamTap(soundBlaster);
  if (auto* chip = machine.FindDevice<Gf1>()) chip->SetStreamTap(ultraSound);
}

void InstallSoundCards(Machine& machine) {
  InstallDmaAndSoundBlaster(machine);
  // No UltraSound: nothing answers its ports, so they read FFh.
  if (machine.config().gusModel == GusModel::kGus) InstallGf1(machine);
}

}  // namespace platform
