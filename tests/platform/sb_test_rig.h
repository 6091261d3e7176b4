// A Sound Blaster and an 8237 on a bench of their own: a clock the test moves, the interrupt
// lines the card raised, the frames it pushed, and helpers that program both as a driver does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/dma8237.h"
#include "platform/devices/sound_blaster.h"
#include "platform/hosts/recordings.h"
#include "platform/machine/machine.h"

namespace sbtest {

using platform::Tick;

constexpr uint16_t kBase = 0x220;
constexpr uint8_t kLine = 5;

inline Tick Ms(double ms) {
  return platform::TicksFromSeconds(ms / 1000.0);
}

struct CapturedAudio : platform::AudioInput {
  std::vector<int16_t> frames;  // interleaved left, right
  std::vector<double> rates;
  void Push(const int16_t* stereoFrames, size_t count, double rateHz) override {
    frames.insert(frames.end(), stereoFrames, stereoFrames + 2 * count);
    rates.push_back(rateHz);
  }
};

class Rig {
 public:
  // rawOut: a WAV file of the DSP's own stream, as the host records it.
  explicit Rig(platform::SbModel model, std::string rawOut = "", uint8_t line = kLine)
      : memory_(platform::kConventionalMemoryBytes, 0),
        rawOut_(rawOut, true),
        dma([this] { return memory_.data(); }, memory_.size()),
        card(model, kBase, line, Wiring()) {
    dma.SetCatchUp([this] { card.AdvanceTo(now); });
    if (!rawOut.empty()) card.SetStreamTap(&rawOut_);
  }

  uint8_t* memory() { return memory_.data(); }
  void Out(uint16_t offset, uint8_t value) { card.Write8(kBase + offset, value); }
  uint8_t In(uint16_t offset) { return card.Read8(kBase + offset); }
  void Dsp(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) Out(0x0C, b);
  }
  void Mixer(uint8_t reg, uint8_t value) {
    Out(0x04, reg);
    Out(0x05, value);
  }
  // Resets the DSP as a driver does; true when AAh came within a few polls.
  bool Reset() {
    Out(0x06, 1);
    Out(0x06, 0);
    for (int i = 0; i < 10; ++i)
      if (In(0x0E) & 0x80) return In(0x0A) == 0xAA;
    return false;
  }
  // Channel 1, single transfers from memory, as the player programs it.
  void ProgramDma(uint32_t physical, uint32_t count, bool autoInit = false) {
    dma.Write8(0x0A, 0x05);
    dma.Write8(0x0C, 0);
    dma.Write8(0x0B, autoInit ? 0x59 : 0x49);
    dma.Write8(0x02, static_cast<uint8_t>(physical));
    dma.Write8(0x02, static_cast<uint8_t>(physical >> 8));
    dma.Write8(0x03, static_cast<uint8_t>(count - 1));
    dma.Write8(0x03, static_cast<uint8_t>((count - 1) >> 8));
    dma.Write8(0x83, static_cast<uint8_t>(physical >> 16));
    dma.Write8(0x0A, 0x01);
  }
  // Moves the clock to t, stopping at every event of the card; onIrq runs as a handler would,
  // at the tick the card raised its line.
  void RunUntil(Tick t, const std::function<void()>& onIrq = {}) {
    for (;;) {
      now = std::max(now, std::min(t, card.NextEventTick()));
      size_t before = irqs.size();
      card.AdvanceTo(now);
      if (irqs.size() != before && onIrq) onIrq();
      if (now >= t) break;
    }
  }

  Tick now = 0;
  std::vector<uint8_t> irqs;
  std::vector<Tick> irqTicks;
  CapturedAudio audio;

 private:
  platform::SoundBlasterWiring Wiring() {
    platform::SoundBlasterWiring w;
    w.now = [this] { return now; };
    w.raiseIrq = [this](uint8_t line) {
      irqs.push_back(line);
      irqTicks.push_back(now);
    };
    w.dma = &dma;
    w.dmaChannel = 1;
    w.audio = [this]() -> platform::AudioInput* { return &audio; };
    return w;
  }
  std::vector<uint8_t> memory_;
  platform::WavStreamTap rawOut_;  // outlives the card, which hands it what it still holds

 public:
  platform::Dma8237 dma;
  platform::SoundBlaster card;
};

// The data bytes of an 8-bit WAV file and its header fields.
struct Wav {
  uint32_t rate = 0;
  uint16_t channels = 0;
  uint16_t bits = 0;
  std::vector<uint8_t> data;
};
Wav ReadWav(const std::string& path);

}  // namespace sbtest
