// The Sound Blaster cards (2.0 with DSP 2.01, Pro with DSP 3.02, 16 with DSP 4.05) on their 16
// ports: the DSP's reset, command and data ports, the mixer chip of the Pro and the 16, 8-bit DMA
// playback in machine time with the block-end interrupt, and the card's output stream for the
// machine's audio and for the host's recording of the DSP's own bytes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/devices/sb_mixer_chip.h"
#include "platform/machine/device.h"
#include "platform/machine/machine_config.h"

namespace platform {

class AudioInput;
class Dma8237;
class StreamTap;

// What the card needs from the machine around it; tests give their own.
struct SoundBlasterWiring {
  std::function<Tick()> now;
  std::function<void(uint8_t line)> raiseIrq;
  Dma8237* dma = nullptr;
  int dmaChannel = 1;
  // Where the card's stereo frames go, asked at each push (the machine may rebuild its mixer);
  // null or returning null: nowhere.
  std::function<AudioInput*()> audio;
};

class SoundBlaster : public Device {
 public:
  SoundBlaster(SbModel model, uint16_t basePort, uint8_t irqLine, SoundBlasterWiring wiring);
  ~SoundBlaster() override;

  uint8_t Read8(uint16_t port) override;
  void Write8(uint16_t port, uint8_t value) override;
  Tick NextEventTick() const override;
  void AdvanceTo(Tick now) override;

  // What a test or a tool wants to look at.
  SbModel model() const { return model_; }
  uint8_t timeConstant() const { return timeConstant_; }
  bool speakerOn() const { return speakerOn_; }
  bool playing() const { return transfer_.active && !transfer_.paused; }
  bool stereo() const { return format_.bytesPerFrame == 2; }
  // Output frames per second of the current format.
  double frameRate() const;
  const SbMixerChip& mixerChip() const { return mixer_; }
  // Hands what the card has made so far to the audio input and the stream tap.
  void FlushOutput();
  // The DSP's own stream (null: nowhere): every byte it plays during its transfers, held ones
  // included, 8-bit at the frame rate of the latest transfer. A transfer in another rate or
  // channel count starts the stream again (StreamTap::Start). What the card still holds goes
  // to the tap it had.
  void SetStreamTap(StreamTap* tap);

 private:
  // The slot clock: one slot per byte the DSP plays. Slot k starts at
  // anchorTick + ceil(k * slotNumerator / slotDenominator) machine ticks.
  struct Format {
    uint8_t bytesPerFrame = 1;
    uint8_t slotsPerPeriod = 1;  // the 16's stereo plays two bytes per time-constant period
  };
  struct Transfer {
    bool active = false;
    bool paused = false;
    bool autoInit = false;
    bool signedSamples = false;
    uint32_t blockLength = 0;
    uint32_t bytesLeft = 0;
  };

  bool present() const { return model_ != SbModel::kNone; }
  uint8_t DspMajor() const;
  uint8_t DspMinor() const;

  void ResetPortWrite(uint8_t value);
  // Pushes the frames made so far to the mix's input (or drops them when nobody listens) and
  // returns that input.
  AudioInput* PushFrames();
  // The output jumps to the DAC's resting level now: the input smooths the step from here.
  void RestartOutput();
  void NoteStatusRead();
  void DspWrite(uint8_t value);
  void Execute();
  void StartTransfer(uint32_t length, bool autoInit, bool stereoFrames, bool signedSamples);
  void SetTimeConstant(uint8_t tc);

  // Moves the slot clock's origin to the next slot boundary, with a new rate or format.
  void Reanchor(Format format, uint8_t tc);
  Tick SlotTick(uint64_t slot) const;
  Tick BlockEndTick() const;
  void RenderSlotsBefore(Tick t);
  uint64_t LastSlotBefore(Tick t) const;
  void HoldIdleSlots(uint64_t slots);
  void RenderPlayedSlots(uint64_t slots);
  // Plays count bytes the controller gave, in the order it gave them.
  void PlayFetchedBytes(uint8_t* bytes, size_t count);
  void RenderSlot();
  void HoldSlot();
  void EmitFrame();
  void EmitFrames(uint64_t count);
  // Frames whose sides are left[i * stride] and right[i * stride], i < count.
  void EmitFramesOf(const uint8_t* left, const uint8_t* right, size_t stride, size_t count);
  void BlockEnd();
  void MakeResetAnswer();
  void StartStream();

  SbModel model_;
  uint16_t base_;
  uint8_t irqLine_;
  SoundBlasterWiring wiring_;
  SbMixerChip mixer_;
  uint8_t mixerIndex_ = 0;

  // Reset protocol.
  bool inReset_ = false;
  Tick readyTick_ = kNever;  // when AAh appears after a reset
  int readsUntilReady_ = 0;

  // Command parser and data the DSP gives back.
  uint8_t command_ = 0;
  bool haveCommand_ = false;
  uint8_t params_[3] = {0, 0, 0};
  int paramsHave_ = 0;
  int paramsNeeded_ = 0;
  std::deque<uint8_t> readQueue_;
  uint8_t lastRead_ = 0xFF;

  uint8_t timeConstant_ = 156;  // 10 kHz until the program sets its own
  uint32_t highSpeedLength_ = 0x800;
  bool speakerOn_ = false;
  bool irqPending_ = false;
  Transfer transfer_;

  // Slot clock and the frame being built.
  Format format_;
  Tick anchorTick_ = 0;
  uint64_t slot_ = 0;  // the next slot to play
  uint8_t held_[2] = {0x80, 0x80};
  // Each side's sample of every byte at the gain it was made for (EmitFramesOf).
  std::array<std::array<int16_t, 256>, 2> samples_{};
  int32_t sampleGain_[2] = {INT32_MIN, INT32_MIN};
  int byteInFrame_ = 0;
  int heldSlots_ = 0;  // slots an auto-initialised transfer waited through

  // Output on its way out.
  std::vector<int16_t> frames_;
  bool heard_ = true;  // false once the machine's audio says nobody listens
  std::vector<uint8_t> raw_;
  StreamTap* tap_ = nullptr;
  bool streaming_ = false;  // the tap took the stream's format
  uint32_t rawRate_ = 0;
  uint16_t rawChannels_ = 0;
  Tick renderedTo_ = 0;
};

}  // namespace platform
