// Drives the 8237 and a Sound Blaster with any bytes: the first picks the model, then each group
// of three is one port write, one port read or one wait. Whatever a driver does, the card keeps
// inside its buffers, every wait ends, and its events never lie in the past.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/dma8237.h"
#include "platform/devices/sound_blaster.h"
#include "platform/machine/machine.h"

namespace {

struct CountingInput : platform::AudioInput {
  size_t frames = 0;
  void Push(const int16_t*, size_t count, double rateHz) override {
    if (!(rateHz > 0)) std::abort();
    frames += count;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static std::vector<uint8_t> memory(platform::kConventionalMemoryBytes, 0x55);
  const auto model = static_cast<platform::SbModel>(data[0] % 4);
  CountingInput input;
  platform::Dma8237 dma([] { return memory.data(); }, memory.size());
  platform::Tick now = 0;
  platform::SoundBlasterWiring wiring;
  wiring.now = [&] { return now; };
  wiring.raiseIrq = [](uint8_t line) {
    if (line != 5) std::abort();
  };
  wiring.dma = &dma;
  wiring.audio = [&input] { return &input; };
  platform::SoundBlaster card(model, 0x220, 5, std::move(wiring));
  dma.SetCatchUp([&] { card.AdvanceTo(now); });
  for (size_t i = 1; i + 2 < size; i += 3) {
    const uint8_t op = data[i], value = data[i + 2];
    const uint16_t cardPort = static_cast<uint16_t>(0x220 + (data[i + 1] & 0x0F));
    const uint16_t dmaPort = static_cast<uint16_t>(data[i + 1] & 0x8F);
    switch (op % 5) {
      case 0:
        card.Write8(cardPort, value);
        break;
      case 1:
        (void)card.Read8(cardPort);
        break;
      case 2:
        dma.Write8(dmaPort, value);
        break;
      case 3:
        (void)dma.Read8(dmaPort);
        break;
      default: {
        // Up to about 14 ms, stopping at the card's events as the machine does.
        const platform::Tick target = now + (static_cast<platform::Tick>(value) << 6);
        while (now < target) {
          const platform::Tick next = card.NextEventTick();
          if (next < now) std::abort();
          now = next < target ? next : target;
          card.AdvanceTo(now);
        }
      }
    }
  }
  return 0;
}
