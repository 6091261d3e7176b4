// The UltraSound's GF1 wavetable chip and its DRAM, as a device of the emulated PC.
//
// Ports (offsets from the base): 000h mix control, 006h interrupt status, 102h voice select,
// 103h register select, 104h 16-bit data (a byte access reaches its low byte), 105h 8-bit data
// (the high byte of 16-bit registers), 107h DRAM data. Up to 32 voices play 8-bit signed samples
// from DRAM with linear interpolation, 12-bit logarithmic volume with ramps and 16 pan positions;
// the chip's output rate is 617,400 Hz divided by the number of active voices (14 to 32).
// The chip renders lazily: AdvanceTo renders the samples due up to that time once there are a
// few milliseconds of them, and with a clock attached every port access that changes or shows
// what sounds renders all that is due first; the frames go to its audio input in runs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/device.h"

namespace platform {

class AudioInput;
class Machine;
class StreamTap;

constexpr uint32_t kGf1ClockHz = 617400;

// One voice's registers, in the chip's own encodings.
struct Gf1Voice {
  uint8_t control = 0x03;  // 00h: bit 0 stopped, 1 stop, 3 loop, 4 bidirectional,
                           //      5 IRQ enable, 6 backwards, 7 IRQ pending
  uint16_t frequency = 0;  // 01h: position step in 1/1024 samples per output sample
  uint32_t start = 0;      // 02h/03h: loop start, address << 9 (9 fraction bits)
  uint32_t end = 0;        // 04h/05h: end, address << 9
  uint8_t rampRate = 0;    // 06h: bits 7-6 update every 1/8/64/512 samples, 5-0 increment
  uint8_t rampStart = 0;   // 07h: high 8 bits of the 12-bit lower bound
  uint8_t rampEnd = 0;     // 08h: high 8 bits of the 12-bit upper bound
  uint16_t volume = 0;     // 09h: 12-bit volume (the register holds it in bits 15-4)
  uint32_t position = 0;   // 0Ah/0Bh: address << 10 (the register shows the top 9 fraction bits)
  uint8_t pan = 7;         // 0Ch: 0 left .. 15 right
  uint8_t rampControl = 0x03;  // 0Dh: bit 0 stopped, 1 stop, 3 loop, 4 bidirectional,
                               //      5 IRQ enable, 6 downwards, 7 IRQ pending
  uint16_t rampCountdown = 0;  // output samples until the ramp's next update

  bool operator==(const Gf1Voice&) const = default;
};

class Gf1 : public Device {
 public:
  // A card at basePort (its ranges base..base+0Fh and base+100h..base+10Fh) with ramKb of DRAM
  // (rounded down to a power of two, 256 to 1024). output may be null (the stream is dropped).
  Gf1(uint16_t basePort, uint32_t ramKb, AudioInput* output);
  ~Gf1() override;
  Gf1(const Gf1&) = delete;
  Gf1& operator=(const Gf1&) = delete;

  // The input to push to is asked for at every push (the machine may rebuild its mixer).
  void AttachOutput(std::function<AudioInput*()> output) { outputSource_ = std::move(output); }
  // Port accesses render up to clock() first, so register writes take effect at their own time.
  void AttachClock(std::function<Tick()> clock) { clock_ = std::move(clock); }
  // Also hands the chip's own stream (16-bit stereo at its output rate) to tap, from the first
  // sample rendered with the chip running and its converter on; the tap starts at once too, so a
  // recording that cannot be made is known now. False when the tap refuses (null: no stream).
  bool SetStreamTap(StreamTap* tap);

  uint8_t Read8(uint16_t port) override;
  void Write8(uint16_t port, uint8_t value) override;
  uint16_t Read16(uint16_t port) override;
  void Write16(uint16_t port, uint16_t value) override;
  void AdvanceTo(Tick now) override;
  // The voice and register selects (base + 102h, 103h) only say where the next data access goes.
  bool WriteNeedsNoClock(uint16_t port) const override {
    const uint16_t offset = static_cast<uint16_t>(port - base_);
    return offset == 0x102 || offset == 0x103;
  }

  // Renders exactly `samples` output samples and hands them on (tests and benchmarks drive the
  // chip this way).
  void RenderSamples(size_t samples);
  // Renders what is due and hands what the chip has made so far to the audio input (rendering
  // by time keeps a few milliseconds back, to render and push in runs).
  void FlushOutput();

  uint16_t basePort() const { return base_; }
  uint32_t ramBytes() const { return ramMask_ + 1; }
  int activeVoices() const { return activeVoices_; }
  double outputRateHz() const { return static_cast<double>(kGf1ClockHz) / activeVoices_; }
  const Gf1Voice& voice(int v) const { return voices_[static_cast<size_t>(v & 31)]; }
  uint8_t dram(uint32_t address) const { return dram_[address & ramMask_]; }
  // True while the chip produces sound: running, converter on and line out on.
  bool audible() const;

 private:
  struct Register;
  // The chip's registers by number: width and how each is read and written.
  static const std::array<Register, 256>& RegisterMap();
  uint16_t ReadRegister();
  void WriteRegister(uint16_t value, bool lowByte, bool highByte);
  // The register write applied to the given voice (a voice register) or to the chip.
  void ApplyRegisterWrite(Gf1Voice& v, uint16_t value, bool lowByte, bool highByte);
  // True when the write would leave the chip as it is (a voice register given the value it
  // holds): the samples before it need not be rendered first.
  bool WriteChangesNothing(uint16_t value, bool lowByte, bool highByte);
  // Brings the rendering up to date unless the write changes nothing, then writes.
  void DataWrite(uint16_t value, bool lowByte, bool highByte);
  // Renders every sample due up to the clock (or the latest AdvanceTo).
  void CatchUp();
  bool DramHeard();
  // Renders the samples due up to now, if there are at least atLeast of them.
  void RenderUpTo(Tick now, uint64_t atLeast);
  // Pushes the pending frames to the audio input.
  void PushPending();
  // Renders samples into frames_ behind what is pending there, pushing full runs.
  void Render(size_t samples);
  void RenderBlock(int16_t* out, size_t samples);
  void RenderVoice(Gf1Voice& v, float* left, float* right, size_t samples, bool mixIn);
  void StepRamp(Gf1Voice& v);
  bool WrapAtBoundary(Gf1Voice& v);
  void SetActiveVoices(uint8_t value);

  uint16_t base_;
  AudioInput* output_;
  // The card's memory, then a copy of its first byte (an interpolation at the last byte reads
  // it) and room for a four-byte fetch at the last byte.
  static constexpr uint32_t kDramTail = 4;
  std::vector<uint8_t> dram_;
  uint32_t ramMask_;
  std::array<Gf1Voice, 32> voices_{};
  uint8_t voiceSelect_ = 0;
  uint8_t registerSelect_ = 0;
  uint8_t mixControl_ = 0x03;
  uint8_t reset_ = 0x00;  // 4Ch: bit 0 run, 1 converter on, 2 interrupts on
  uint8_t dmaControl_ = 0;
  uint8_t timerControl_ = 0;
  uint8_t samplingControl_ = 0;
  uint32_t dramAddress_ = 0;
  uint8_t activeVoicesRegister_ = 0xCD;
  int activeVoices_ = 14;
  bool dramHeard_ = true;
  bool dramHeardKnown_ = false;
  // Rendering time: samples rendered since anchorTick_ at the present rate.
  Tick renderedTick_ = 0;
  Tick toldTick_ = 0;    // the latest time AdvanceTo was given
  Tick runDueTick_ = 0;  // no run of samples is due before this tick
  Tick anchorTick_ = 0;
  uint64_t anchorSamples_ = 0;
  std::function<Tick()> clock_;
  std::function<AudioInput*()> outputSource_;
  StreamTap* tap_ = nullptr;
  bool streaming_ = false;  // the stream has begun: the chip ran audibly
  std::vector<float> mixLeft_;
  std::vector<float> mixRight_;
  std::vector<int16_t> frames_;
  size_t pendingFrames_ = 0;  // rendered frames in frames_ not yet pushed
};

// Puts a GF1 into the machine as its configuration asks (port, DRAM size), with
// its stream joining the machine's audio as "gus". Returns the card.
Gf1* InstallGf1(Machine& machine);

}  // namespace platform
