#include "platform/devices/sound_blaster.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/dma8237.h"
#include "platform/machine/capture.h"

namespace platform {

namespace {
// Port offsets from the base port.
constexpr uint16_t kMixerIndex = 0x04;
constexpr uint16_t kMixerData = 0x05;
constexpr uint16_t kReset = 0x06;
constexpr uint16_t kReadData = 0x0A;
constexpr uint16_t kWrite = 0x0C;
constexpr uint16_t kReadStatus = 0x0E;
constexpr uint16_t kAck16 = 0x0F;

// After the reset line falls the DSP needs a few microseconds before it answers AAh. A program
// that polls without letting time pass still sees it after a few port reads, each of which takes
// about a microsecond of bus time on the ISA bus.
constexpr Tick kResetAnswerTicks = 12;
constexpr int kResetAnswerReads = 3;

constexpr size_t kReadQueueLimit = 64;
constexpr size_t kFlushFrames = 64;
constexpr size_t kFlushRawBytes = 4096;
// The slot clock moves its origin before the products in SlotTick could grow past 64 bits.
constexpr uint64_t kRebaseSlots = uint64_t{1} << 30;

// The DSP's command bytes.
enum DspCommand : uint8_t {
  kDirectOutput = 0x10,
  kDmaOutput8 = 0x14,
  kAdpcm2Output = 0x16,
  kAdpcm2OutputReference = 0x17,
  kDmaInput8 = 0x24,
  kMidiOutput = 0x38,
  kSetTimeConstant = 0x40,
  kSetOutputRate = 0x41,
  kSetInputRate = 0x42,
  kContinueAutoInit8 = 0x45,
  kSetBlockSize = 0x48,
  kAdpcm4Output = 0x74,
  kAdpcm4OutputReference = 0x75,
  kAdpcm3Output = 0x76,
  kAdpcm3OutputReference = 0x77,
  kSilenceOutput = 0x80,
  kHighSpeedOutput8 = 0x91,
  kFirstSb16Program = 0xB0,  // B0h-CFh: mode byte, then the length
  kAutoInitOutput8 = 0xC6,
  kLastSb16Program = 0xCF,
  kPause8 = 0xD0,
  kSpeakerOn = 0xD1,
  kSpeakerOff = 0xD3,
  kIdentify = 0xE0,
  kVersion = 0xE1,
  kDmaIdentify = 0xE2,
  kWriteTestRegister = 0xE4,
  kUndocumentedF9 = 0xF9,
  kUndocumentedFA = 0xFA,
};
constexpr uint8_t kModeStereo = 0x20, kModeSigned = 0x10;  // bits of an SB16 program's mode byte

// Parameter bytes that follow each DSP command byte; commands not listed take none.
int ParameterCount(uint8_t command) {
  if (command >= kFirstSb16Program && command <= kLastSb16Program) return 3;
  switch (command) {
    case kDirectOutput:
    case kMidiOutput:
    case kSetTimeConstant:
    case kIdentify:
    case kDmaIdentify:
    case kWriteTestRegister:
    case kUndocumentedF9:
    case kUndocumentedFA:
      return 1;
    case kDmaOutput8:
    case kAdpcm2Output:
    case kAdpcm2OutputReference:
    case kDmaInput8:
    case kSetOutputRate:
    case kSetInputRate:
    case kSetBlockSize:
    case kAdpcm4Output:
    case kAdpcm4OutputReference:
    case kAdpcm3Output:
    case kAdpcm3OutputReference:
    case kSilenceOutput:
      return 2;
    default:
      return 0;
  }
}

uint32_t LengthOf(uint8_t low, uint8_t high) {
  return (low | (static_cast<uint32_t>(high) << 8)) + 1;
}

int16_t Sample(uint8_t byte, int32_t gain) {
  int32_t s = (static_cast<int32_t>(byte) - 128) * 256;
  return static_cast<int16_t>((static_cast<int64_t>(s) * gain) >> 16);
}
}  // namespace

SoundBlaster::SoundBlaster(SbModel model, uint16_t basePort, uint8_t irqLine,
                           SoundBlasterWiring wiring)
    : model_(model), base_(basePort), irqLine_(irqLine), wiring_(std::move(wiring)), mixer_(model) {
  if (wiring_.now) renderedTo_ = anchorTick_ = wiring_.now();
}

SoundBlaster::~SoundBlaster() {
  SetStreamTap(nullptr);
}

void SoundBlaster::SetStreamTap(StreamTap* tap) {
  if (!raw_.empty() && tap_ && streaming_) tap_->Write(raw_.data(), raw_.size());
  raw_.clear();
  tap_ = tap;
  streaming_ = false;
  if (present() && tap_) StartStream();
}

uint8_t SoundBlaster::DspMajor() const {
  switch (model_) {
    case SbModel::kSb2:
      return 2;
    case SbModel::kSbPro:
      return 3;
    case SbModel::kSb16:
      return 4;
    default:
      return 0xFF;
  }
}

uint8_t SoundBlaster::DspMinor() const {
  switch (model_) {
    case SbModel::kSb2:
      return 1;
    case SbModel::kSbPro:
      return 2;
    case SbModel::kSb16:
      return 5;
    default:
      return 0xFF;
  }
}

double SoundBlaster::frameRate() const {
  return 1e6 / (256 - timeConstant_) * format_.slotsPerPeriod / format_.bytesPerFrame;
}

// ---- Ports ----------------------------------------------------------------------------------

uint8_t SoundBlaster::Read8(uint16_t port) {
  if (!present()) return 0xFF;
  if (wiring_.now) AdvanceTo(wiring_.now());
  switch (static_cast<uint16_t>(port - base_)) {
    case kMixerData:
      return mixer_.Read(mixerIndex_);
    case kReadData:
      NoteStatusRead();
      if (!readQueue_.empty()) {
        lastRead_ = readQueue_.front();
        readQueue_.pop_front();
      }
      return lastRead_;
    case kWrite:
      return inReset_ ? 0xFF : 0x7F;
    case kReadStatus:
      NoteStatusRead();
      irqPending_ = false;
      return readQueue_.empty() ? 0x7F : 0xFF;
    case kAck16:
      if (model_ != SbModel::kSb16) return 0xFF;
      return readQueue_.empty() ? 0x7F : 0xFF;
    default:
      return 0xFF;
  }
}

void SoundBlaster::Write8(uint16_t port, uint8_t value) {
  if (!present()) return;
  if (wiring_.now) AdvanceTo(wiring_.now());
  switch (static_cast<uint16_t>(port - base_)) {
    case kMixerIndex:
      mixerIndex_ = value;
      break;
    case kMixerData:
      mixer_.Write(mixerIndex_, value);
      break;
    case kReset:
      ResetPortWrite(value);
      break;
    case kWrite:
      DspWrite(value);
      break;
    default:
      break;
  }
}

void SoundBlaster::ResetPortWrite(uint8_t value) {
  if (value & 1) {
    if (inReset_) return;
    inReset_ = true;
    transfer_ = Transfer{};
    haveCommand_ = false;
    readQueue_.clear();
    readyTick_ = kNever;
    irqPending_ = false;
    speakerOn_ = false;
    held_[0] = held_[1] = 0x80;  // the DAC comes out of reset at its midpoint
    RestartOutput();
    return;
  }
  if (!inReset_) return;  // a falling edge ends a reset; a lone 0 does nothing
  inReset_ = false;
  readyTick_ = renderedTo_ + kResetAnswerTicks;
  readsUntilReady_ = kResetAnswerReads;
}

void SoundBlaster::NoteStatusRead() {
  if (readyTick_ != kNever && --readsUntilReady_ <= 0) MakeResetAnswer();
}

void SoundBlaster::MakeResetAnswer() {
  readyTick_ = kNever;
  readQueue_.clear();
  readQueue_.push_back(0xAA);
}

// ---- DSP commands -----------------------------------------------------------------------------

void SoundBlaster::DspWrite(uint8_t value) {
  if (inReset_) return;
  if (!haveCommand_) {
    command_ = value;
    haveCommand_ = true;
    paramsHave_ = 0;
    paramsNeeded_ = ParameterCount(value);
  } else {
    params_[paramsHave_++] = value;
  }
  if (paramsHave_ < paramsNeeded_) return;
  haveCommand_ = false;
  Execute();
}

void SoundBlaster::Execute() {
  const bool sb16 = model_ == SbModel::kSb16;
  switch (command_) {
    case kVersion:
      if (readQueue_.size() + 2 <= kReadQueueLimit) {
        readQueue_.push_back(DspMajor());
        readQueue_.push_back(DspMinor());
      }
      break;
    case kSetTimeConstant:
      SetTimeConstant(params_[0]);
      break;
    case kPause8:
      if (transfer_.active) transfer_.paused = true;
      break;
    case kSpeakerOn:
      speakerOn_ = true;
      break;
    case kSpeakerOff:
      // The older cards' output drops to silence from wherever the DAC stood.
      if (speakerOn_ && model_ != SbModel::kSb16) RestartOutput();
      speakerOn_ = false;
      break;
    case kDmaOutput8:
      StartTransfer(LengthOf(params_[0], params_[1]), false, false, false);
      break;
    case kSetBlockSize:
      highSpeedLength_ = LengthOf(params_[0], params_[1]);
      break;
    case kHighSpeedOutput8:
      StartTransfer(highSpeedLength_, false, false, false);
      break;
    case kAutoInitOutput8:
      if (sb16) {
        const uint8_t mode = params_[0];
        StartTransfer(LengthOf(params_[1], params_[2]), true, (mode & kModeStereo) != 0,
                      (mode & kModeSigned) != 0);
      }
      break;
    case kContinueAutoInit8:
      // Goes on with the auto-initialised transfer, block after block, without a new start.
      if (sb16 && transfer_.active) {
        transfer_.autoInit = true;
        transfer_.paused = false;
      }
      break;
    default:
      break;  // taken with its parameter bytes and ignored
  }
}

void SoundBlaster::SetTimeConstant(uint8_t tc) {
  if (tc != timeConstant_) Reanchor(format_, tc);
}

void SoundBlaster::StartTransfer(uint32_t length, bool autoInit, bool stereoFrames,
                                 bool signedSamples) {
  Format format;
  if (model_ == SbModel::kSb16 && stereoFrames) {
    format.bytesPerFrame = 2;
    format.slotsPerPeriod = 2;
  } else if (model_ == SbModel::kSbPro && mixer_.stereoSwitch()) {
    format.bytesPerFrame = 2;
  }
  Reanchor(format, timeConstant_);
  transfer_ = Transfer{};
  transfer_.active = true;
  transfer_.autoInit = autoInit;
  transfer_.signedSamples = signedSamples;
  transfer_.blockLength = transfer_.bytesLeft = length;
  if (tap_) StartStream();
}

// ---- The slot clock ---------------------------------------------------------------------------

Tick SoundBlaster::SlotTick(uint64_t slot) const {
  const uint64_t numerator = static_cast<uint64_t>(256 - timeConstant_) * kPitHz;
  const uint64_t denominator = uint64_t{1000000} * format_.slotsPerPeriod;
  return anchorTick_ + (slot * numerator + denominator - 1) / denominator;
}

Tick SoundBlaster::BlockEndTick() const {
  return SlotTick(slot_ + transfer_.bytesLeft);
}

void SoundBlaster::Reanchor(Format format, uint8_t tc) {
  if (byteInFrame_ != 0) {  // a half-made stereo frame keeps the right side it last had
    byteInFrame_ = 0;
    EmitFrame();
  }
  const Tick next = std::max(SlotTick(slot_), renderedTo_);
  FlushOutput();
  anchorTick_ = next;
  slot_ = 0;
  format_ = format;
  timeConstant_ = tc;
}

Tick SoundBlaster::NextEventTick() const {
  if (!present()) return kNever;
  Tick next = readyTick_;
  if (playing()) next = std::min(next, BlockEndTick());
  return next;
}

void SoundBlaster::AdvanceTo(Tick now) {
  if (!present()) return;
  now = std::max(now, renderedTo_);
  if (readyTick_ <= now) MakeResetAnswer();
  for (;;) {
    if (playing() && BlockEndTick() <= now) {
      const uint64_t end = slot_ + transfer_.bytesLeft;
      if (byteInFrame_ == 0) RenderPlayedSlots(end - slot_);
      while (slot_ < end) RenderSlot();
      // Slots the FIFO waited through move the block's end on.
      if (transfer_.bytesLeft == 0) BlockEnd();
      continue;
    }
    RenderSlotsBefore(now);
    break;
  }
  renderedTo_ = now;
  // The recording goes out as it grows too: with nobody listening no frames are made, and it
  // would otherwise be held whole until the end.
  if (frames_.size() >= 2 * kFlushFrames || raw_.size() >= kFlushRawBytes) FlushOutput();
}

void SoundBlaster::RenderSlotsBefore(Tick t) {
  while (SlotTick(slot_) < t) {
    if (slot_ >= kRebaseSlots && byteInFrame_ == 0) {
      anchorTick_ = SlotTick(slot_);
      slot_ = 0;
    }
    if (slot_ < kRebaseSlots && byteInFrame_ == 0) {
      // Every slot before t at once, up to the clock's next rebase.
      const uint64_t slots = std::min(LastSlotBefore(t) + 1, kRebaseSlots) - slot_;
      if (playing()) {
        RenderPlayedSlots(slots);
      } else {
        HoldIdleSlots(slots);
      }
      continue;
    }
    RenderSlot();
  }
}

uint64_t SoundBlaster::LastSlotBefore(Tick t) const {
  // The largest slot k with anchor + ceil(k * numerator / denominator) < t (t is past the anchor).
  const uint64_t numerator = static_cast<uint64_t>(256 - timeConstant_) * kPitHz;
  const uint64_t denominator = uint64_t{1000000} * format_.slotsPerPeriod;
  return (t - anchorTick_ - 1) * denominator / numerator;
}

void SoundBlaster::HoldIdleSlots(uint64_t slots) {
  // No transfer: the output holds its bytes, a frame for every frame's worth of slots.
  if (format_.bytesPerFrame == 2 && slots % 2 != 0) --slots;
  if (slots == 0) {
    RenderSlot();
    return;
  }
  slot_ += slots;
  if (format_.bytesPerFrame == 1) held_[1] = held_[0];
  EmitFrames(slots / format_.bytesPerFrame);
}

void SoundBlaster::RenderPlayedSlots(uint64_t slots) {
  // The controller's bytes fetched a run at a time; a slot it cannot serve is played alone.
  uint8_t run[256];
  while (slots > 0 && playing()) {
    const auto want =
        static_cast<size_t>(std::min<uint64_t>({slots, sizeof run, transfer_.bytesLeft}));
    const size_t got =
        wiring_.dma ? wiring_.dma->TransferBlockToDevice(wiring_.dmaChannel, run, want) : 0;
    PlayFetchedBytes(run, got);
    slots -= got;
    if (got < want) {
      RenderSlot();
      --slots;
    }
  }
  while (slots-- > 0) RenderSlot();
}

void SoundBlaster::PlayFetchedBytes(uint8_t* bytes, size_t count) {
  if (count == 0) return;
  if (transfer_.signedSamples)
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] ^ 0x80);
  if (tap_) raw_.insert(raw_.end(), bytes, bytes + count);
  transfer_.bytesLeft -= static_cast<uint32_t>(count);
  slot_ += count;
  if (format_.bytesPerFrame == 1) {
    held_[0] = held_[1] = bytes[count - 1];
    EmitFramesOf(bytes, bytes, 1, count);
    return;
  }
  size_t i = 0;
  if (byteInFrame_ == 1) {  // the right side of a frame begun in the last run
    held_[1] = bytes[0];
    byteInFrame_ = 0;
    EmitFrame();
    i = 1;
  }
  const size_t pairs = (count - i) / 2;
  if (pairs > 0) {
    EmitFramesOf(bytes + i, bytes + i + 1, 2, pairs);
    held_[0] = bytes[i + 2 * pairs - 2];
    held_[1] = bytes[i + 2 * pairs - 1];
    i += 2 * pairs;
  }
  if (i < count) {
    held_[0] = bytes[i];
    byteInFrame_ = 1;
  }
}

void SoundBlaster::EmitFramesOf(const uint8_t* left, const uint8_t* right, size_t stride,
                                size_t count) {
  if (!heard_) return;
  const size_t at = frames_.size();
  frames_.resize(at + 2 * count);
  int16_t* out = frames_.data() + at;
  if (!(speakerOn_ || model_ == SbModel::kSb16)) return;  // as EmitFrame: silence
  // Every byte's sample at each side's gain, looked up: the tables follow the mixer chip.
  const int32_t gains[2] = {mixer_.leftGain(), mixer_.rightGain()};
  for (int side = 0; side < 2; ++side) {
    if (sampleGain_[side] == gains[side]) continue;
    sampleGain_[side] = gains[side];
    for (int b = 0; b < 256; ++b)
      samples_[side][b] = Sample(static_cast<uint8_t>(b), gains[side]);
  }
  const int16_t* leftSamples = samples_[0].data();
  const int16_t* rightSamples = samples_[1].data();
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = leftSamples[left[i * stride]];
    out[2 * i + 1] = rightSamples[right[i * stride]];
  }
}

void SoundBlaster::RenderSlot() {
  uint8_t byte = held_[byteInFrame_];
  if (playing()) {
    uint8_t fetched;
    // A byte the controller cannot give (masked, at terminal count) leaves the output held.
    if (wiring_.dma && wiring_.dma->TransferToDevice(wiring_.dmaChannel, fetched)) {
      byte = transfer_.signedSamples ? static_cast<uint8_t>(fetched ^ 0x80) : fetched;
    } else if (transfer_.autoInit) {
      // An auto-initialised transfer plays out of the DSP's FIFO: while the controller is
      // being reprogrammed the byte waits for the next slot, so stereo frames keep their sides.
      ++slot_;
      HoldSlot();
      return;
    }
    if (tap_) raw_.push_back(byte);
    --transfer_.bytesLeft;
  }
  ++slot_;
  held_[byteInFrame_] = byte;
  if (format_.bytesPerFrame == 1) {
    held_[1] = byte;
    EmitFrame();
  } else if (++byteInFrame_ == 2) {
    byteInFrame_ = 0;
    EmitFrame();
  }
}

void SoundBlaster::HoldSlot() {
  // The output stays as it is: a whole frame of it once a frame's worth of slots has passed.
  if (++heldSlots_ < format_.bytesPerFrame) return;
  heldSlots_ = 0;
  if (tap_) raw_.insert(raw_.end(), held_, held_ + format_.bytesPerFrame);
  EmitFrame();
}

void SoundBlaster::EmitFrame() {
  if (!heard_) return;
  // The 16 takes its output through the mixer chip alone; the older cards' speaker switch
  // cuts the DAC's output.
  const bool audible = speakerOn_ || model_ == SbModel::kSb16;
  frames_.push_back(audible ? Sample(held_[0], mixer_.leftGain()) : 0);
  frames_.push_back(audible ? Sample(held_[1], mixer_.rightGain()) : 0);
}

void SoundBlaster::EmitFrames(uint64_t count) {
  if (!heard_ || count == 0) return;
  EmitFrame();
  const int16_t left = frames_[frames_.size() - 2];
  const int16_t right = frames_.back();
  for (uint64_t i = 1; i < count; ++i) {
    frames_.push_back(left);
    frames_.push_back(right);
  }
}

void SoundBlaster::BlockEnd() {
  // The interrupt line stays up until +0Eh is read: a second block end before that is no new
  // edge for the interrupt controller.
  if (!irqPending_) {
    irqPending_ = true;
    if (wiring_.raiseIrq) wiring_.raiseIrq(irqLine_);
  }
  if (transfer_.autoInit)
    transfer_.bytesLeft = transfer_.blockLength;
  else
    transfer_ = Transfer{};
}

// ---- Output -----------------------------------------------------------------------------------

AudioInput* SoundBlaster::PushFrames() {
  AudioInput* input = wiring_.audio ? wiring_.audio() : nullptr;
  // Frames nobody will hear are not made at all from here on.
  heard_ = input != nullptr && input->heard();
  if (!frames_.empty()) {
    if (input) input->Push(frames_.data(), frames_.size() / 2, frameRate());
    frames_.clear();
  }
  return input;
}

void SoundBlaster::RestartOutput() {
  if (AudioInput* input = PushFrames()) input->Restart();
}

void SoundBlaster::FlushOutput() {
  PushFrames();
  if (!raw_.empty()) {
    if (tap_ && streaming_) tap_->Write(raw_.data(), raw_.size());
    raw_.clear();
  }
}

void SoundBlaster::StartStream() {
  const auto rate = static_cast<uint32_t>(std::lround(frameRate()));
  const uint16_t channels = format_.bytesPerFrame;
  if (streaming_ && rate == rawRate_ && channels == rawChannels_) return;
  // The bytes of the old format go out before the stream starts again in the new one.
  FlushOutput();
  rawRate_ = rate;
  rawChannels_ = channels;
  streaming_ = tap_->Start(rate, channels, 8);
}

}  // namespace platform
