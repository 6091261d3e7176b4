// Puts the GF1 into a machine: its two port ranges, its clock and its audio.
#include <memory>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/gf1.h"
#include "platform/machine/machine.h"

namespace platform {

Gf1* InstallGf1(Machine& machine) {
  const MachineConfig& config = machine.config();
  auto* gf1 = machine.AddDevice(std::make_unique<Gf1>(config.gusPort, config.gusRamKb, nullptr));
  machine.MapPorts(config.gusPort, static_cast<uint16_t>(config.gusPort + 0x0F), gf1);
  machine.MapPorts(static_cast<uint16_t>(config.gusPort + 0x100),
                   static_cast<uint16_t>(config.gusPort + 0x10F), gf1);
  gf1->AttachClock([&machine] { return machine.Now(); });
  // The machine may rebuild its mixer at the host's rate: the chip's input follows it.
  gf1->AttachOutput([&machine, mixer = static_cast<AudioMixer*>(nullptr),
                     input = static_cast<AudioInput*>(nullptr)]() mutable {
    AudioMixer* current = &machine.audio();
    if (current != mixer) {
      mixer = current;
      input = current->AddInput("gus", machine.config().gusGainDb);
    }
    return input;
  });
  return gf1;
}

}  // namespace platform
