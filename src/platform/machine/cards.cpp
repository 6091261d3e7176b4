// The sound cards of the machine, as the options ask for them.
#include <memory>
#include <utility>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/dma8237.h"
#include "platform/devices/gf1.h"
#include "platform/devices/sound_blaster.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

// What each model's output is lifted by where it enters the mix, so that every card plays a song
// about as loud as the UltraSound does (within half a dB on the four-channel songs): the 16's mixer
// at the player's settings (voice C0h, master E8h) is 18 dB down, the Pro's (master EEh) 4 dB;
// the 2.0 is mono, both speakers getting the whole mix, 3 dB more than the song in stereo.
double MatchedLevelDb(SbModel model) {
  switch (model) {
    case SbModel::kSb2:
      return -3.0;
    case SbModel::kSbPro:
      return 4.0;
    case SbModel::kSb16:
      return 18.0;
    default:
      return 0.0;
  }
}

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
  const double levelDb =
      config.cardLevel == CardLevel::kMatched ? MatchedLevelDb(config.sbModel) : 0.0;
  // Through the line output's capacitor, which also smooths the steps of the 8-bit DAC's level.
  AudioInput* input =
      machine.audio().AddInput("sb", config.sbGainDb + levelDb, InputCoupling::kAcCoupled);
  wiring.audio = [input] { return input; };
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
