#include "platform/gf1.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio_mixer.h"
#include "platform/wav_writer.h"

namespace platform {

namespace {

// Port offsets from the base.
constexpr uint16_t kMixControl = 0x000;
constexpr uint16_t kIrqStatus = 0x006;
constexpr uint16_t kVoiceSelect = 0x102;
constexpr uint16_t kRegisterSelect = 0x103;
constexpr uint16_t kDataLow = 0x104;
constexpr uint16_t kDataHigh = 0x105;
constexpr uint16_t kDramData = 0x107;

// Voice control and ramp control bits.
constexpr uint8_t kStopped = 0x01;
constexpr uint8_t kStop = 0x02;
constexpr uint8_t kLoop = 0x08;
constexpr uint8_t kBidirectional = 0x10;
constexpr uint8_t kIrqEnable = 0x20;
constexpr uint8_t kBackwards = 0x40;
constexpr uint8_t kIrqPending = 0x80;

// Reset register bits.
constexpr uint8_t kRun = 0x01;
constexpr uint8_t kConverterOn = 0x02;
// Mix control: line out off while set.
constexpr uint8_t kLineOutOff = 0x02;

constexpr int kMinVoices = 14;
constexpr int kMaxVoices = 32;
constexpr size_t kBlock = 512;
// Positions carry 10 fraction bits inside; the registers show the top 9.
constexpr int kFractionBits = 10;

// Linear gain of each 12-bit volume: 256 steps per doubling, 4095 = full scale. An 8-bit sample
// at full gain spans the 16-bit range. Volume 0 is true silence.
const std::array<float, 4096>& GainTable() {
  static const std::array<float, 4096> table = [] {
    std::array<float, 4096> t{};
    for (int v = 1; v < 4096; ++v) t[v] = static_cast<float>(256.0 * std::exp2((v - 4095) / 256.0));
    return t;
  }();
  return table;
}

// Constant-power pan: position 0 is all left, 15 all right; left² + right² = 1 everywhere.
struct PanGains {
  float left;
  float right;
};
const std::array<PanGains, 16>& PanTable() {
  static const std::array<PanGains, 16> table = [] {
    std::array<PanGains, 16> t{};
    for (int p = 0; p < 16; ++p) {
      const double angle = p * std::numbers::pi / 30.0;
      t[p] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
    }
    return t;
  }();
  return table;
}

bool IsSixteenBit(uint8_t reg) {
  switch (reg) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x43:
      return true;
    default:
      return false;
  }
}

uint32_t RamBytes(uint32_t kb) {
  uint32_t bytes = 256 * 1024;
  while (bytes * 2 <= std::min<uint32_t>(kb, 1024) * 1024) bytes *= 2;
  return bytes;
}

uint32_t SetHigh(uint32_t form, uint16_t high) {
  return (form & 0xFFFF) | ((high & 0x1FFFu) << 16);
}
uint32_t SetLow(uint32_t form, uint16_t low) {
  return (form & ~0xFFFFu) | low;
}

uint16_t RampPeriod(uint8_t rate) {
  return static_cast<uint16_t>(1u << (3 * (rate >> 6)));
}

}  // namespace

Gf1::Gf1(uint16_t basePort, uint32_t ramKb, AudioInput* output)
    : base_(basePort),
      output_(output),
      dram_(RamBytes(ramKb), 0),
      ramMask_(static_cast<uint32_t>(dram_.size() - 1)),
      mixLeft_(kBlock),
      mixRight_(kBlock),
      frames_(kBlock * 2) {}

Gf1::~Gf1() = default;

bool Gf1::OpenStreamFile(const std::string& path) {
  streamPath_ = path;
  streamFile_.reset();
  // Opened at the first audible sample, when the output rate is the one the program chose; try
  // the path now so a bad one is reported at once.
  WavWriter probe;
  if (!probe.Open(path, static_cast<uint32_t>(outputRateHz()), 2, 16)) {
    streamPath_.clear();
    return false;
  }
  return true;
}

bool Gf1::audible() const {
  return (reset_ & kRun) != 0 && (reset_ & kConverterOn) != 0 && (mixControl_ & kLineOutOff) == 0;
}

// ---- Ports ----------------------------------------------------------------------------------

uint8_t Gf1::Read8(uint16_t port) {
  CatchUp();
  switch (static_cast<uint16_t>(port - base_)) {
    case kIrqStatus: {
      uint8_t status = 0;
      for (int v = 0; v < activeVoices_; ++v) {
        if (voices_[v].control & kIrqPending) status |= 0x20;
        if (voices_[v].rampControl & kIrqPending) status |= 0x40;
      }
      return status;
    }
    case kVoiceSelect:
      return voiceSelect_;
    case kRegisterSelect:
      return registerSelect_;
    case kDataLow:
      return static_cast<uint8_t>(ReadRegister());
    case kDataHigh:
      return static_cast<uint8_t>(ReadRegister() >> 8);
    case kDramData:
      return dram_[dramAddress_ & ramMask_];
    default:
      return 0xFF;  // mix control is write-only; the rest is not decoded
  }
}

void Gf1::Write8(uint16_t port, uint8_t value) {
  CatchUp();
  switch (static_cast<uint16_t>(port - base_)) {
    case kMixControl:
      mixControl_ = value;
      break;
    case kVoiceSelect:
      voiceSelect_ = value & 0x1F;
      break;
    case kRegisterSelect:
      registerSelect_ = value;
      break;
    case kDataLow:
      WriteRegister(value, true, false);
      break;
    case kDataHigh:
      WriteRegister(static_cast<uint16_t>(value << 8), false, true);
      break;
    case kDramData:
      dram_[dramAddress_ & ramMask_] = value;
      break;
    default:
      break;
  }
}

uint16_t Gf1::Read16(uint16_t port) {
  if (static_cast<uint16_t>(port - base_) != kDataLow) return Device::Read16(port);
  CatchUp();
  return ReadRegister();
}

void Gf1::Write16(uint16_t port, uint16_t value) {
  if (static_cast<uint16_t>(port - base_) != kDataLow) return Device::Write16(port, value);
  CatchUp();
  WriteRegister(value, true, true);
}

// ---- Registers ----------------------------------------------------------------------------
// Every register is seen as 16 bits; an 8-bit register is the high byte (port 105h), so a word
// write of a volume value to a ramp bound keeps its high byte, as the chip does.

uint16_t Gf1::ReadRegister() {
  Gf1Voice& v = voices_[voiceSelect_];
  const uint8_t reg = registerSelect_;
  auto byte = [](unsigned b) { return static_cast<uint16_t>((b & 0xFF) << 8); };
  // Voice registers read at 80h + number; the write numbers read the same.
  const uint8_t voiceReg = reg & 0x7F;
  if (voiceReg <= 0x0D) {
    const uint32_t position = v.position >> 1;
    switch (voiceReg) {
      case 0x00:
        return byte(v.control);
      case 0x01:
        return v.frequency;
      case 0x02:
        return static_cast<uint16_t>(v.start >> 16);
      case 0x03:
        return static_cast<uint16_t>(v.start);
      case 0x04:
        return static_cast<uint16_t>(v.end >> 16);
      case 0x05:
        return static_cast<uint16_t>(v.end);
      case 0x06:
        return byte(v.rampRate);
      case 0x07:
        return byte(v.rampStart);
      case 0x08:
        return byte(v.rampEnd);
      case 0x09:
        return static_cast<uint16_t>(v.volume << 4);
      case 0x0A:
        return static_cast<uint16_t>(position >> 16);
      case 0x0B:
        return static_cast<uint16_t>(position);
      case 0x0C:
        return byte(v.pan);
      default:
        return byte(v.rampControl);
    }
  }
  switch (reg) {
    case 0x0E:
    case 0x8E:
      return byte(activeVoicesRegister_);
    case 0x8F: {
      // The lowest voice with a pending request; reading clears it. Bits 7 and 6 are low while a
      // wave or ramp request is pending.
      for (int i = 0; i < activeVoices_; ++i) {
        Gf1Voice& p = voices_[i];
        const bool wave = (p.control & kIrqPending) != 0;
        const bool ramp = (p.rampControl & kIrqPending) != 0;
        if (!wave && !ramp) continue;
        p.control &= static_cast<uint8_t>(~kIrqPending);
        p.rampControl &= static_cast<uint8_t>(~kIrqPending);
        return byte(0x20 | (wave ? 0 : 0x80) | (ramp ? 0 : 0x40) | i);
      }
      return byte(0xE0);
    }
    case 0x41: {
      const uint8_t value = dmaControl_;
      dmaControl_ &= static_cast<uint8_t>(~0x40);  // reading clears a finished-transfer request
      return byte(value);
    }
    case 0x43:
      return static_cast<uint16_t>(dramAddress_);
    case 0x44:
      return byte(dramAddress_ >> 16);
    case 0x45:
      return byte(timerControl_);
    case 0x49: {
      const uint8_t value = samplingControl_;
      samplingControl_ &= static_cast<uint8_t>(~0x40);
      return byte(value);
    }
    case 0x4C:
      return byte(reset_);
    default:
      return 0;
  }
}

void Gf1::WriteRegister(uint16_t value, bool lowByte, bool highByte) {
  const uint8_t reg = registerSelect_;
  if (reg >= 0x80) return;  // read numbers
  Gf1Voice& v = voices_[voiceSelect_];
  if (!IsSixteenBit(reg)) {
    if (!highByte) return;
    const auto b = static_cast<uint8_t>(value >> 8);
    switch (reg) {
      case 0x00:
        v.control = b;
        break;
      case 0x06:
        v.rampRate = b;
        break;
      case 0x07:
        v.rampStart = b;
        break;
      case 0x08:
        v.rampEnd = b;
        break;
      case 0x0C:
        v.pan = b & 0x0F;
        break;
      case 0x0D:
        v.rampControl = b;
        if ((b & (kStopped | kStop)) == 0) v.rampCountdown = RampPeriod(v.rampRate);
        break;
      case 0x0E:
        SetActiveVoices(b);
        break;
      case 0x41:
        dmaControl_ = b;
        break;
      case 0x44:
        dramAddress_ = (dramAddress_ & 0xFFFF) | (static_cast<uint32_t>(b & 0x0F) << 16);
        break;
      case 0x45:
        timerControl_ = b;
        break;
      case 0x49:
        samplingControl_ = b;
        break;
      case 0x4C:
        if ((b & kRun) == 0) {
          // Held in reset: the chip's requests and its DMA, timer and sampling set-up clear.
          dmaControl_ = timerControl_ = samplingControl_ = 0;
          for (auto& each : voices_) {
            each.control &= static_cast<uint8_t>(~kIrqPending);
            each.rampControl &= static_cast<uint8_t>(~kIrqPending);
          }
        }
        reset_ = b;
        break;
      default:
        break;
    }
    return;
  }
  // A 16-bit register: merge the bytes written into its present form.
  uint16_t form = 0;
  const uint32_t position = v.position >> 1;
  switch (reg) {
    case 0x01:
      form = v.frequency;
      break;
    case 0x02:
      form = static_cast<uint16_t>(v.start >> 16);
      break;
    case 0x03:
      form = static_cast<uint16_t>(v.start);
      break;
    case 0x04:
      form = static_cast<uint16_t>(v.end >> 16);
      break;
    case 0x05:
      form = static_cast<uint16_t>(v.end);
      break;
    case 0x09:
      form = static_cast<uint16_t>(v.volume << 4);
      break;
    case 0x0A:
      form = static_cast<uint16_t>(position >> 16);
      break;
    case 0x0B:
      form = static_cast<uint16_t>(position);
      break;
    default:
      form = static_cast<uint16_t>(dramAddress_);
      break;
  }
  if (lowByte) form = static_cast<uint16_t>((form & 0xFF00) | (value & 0x00FF));
  if (highByte) form = static_cast<uint16_t>((form & 0x00FF) | (value & 0xFF00));
  switch (reg) {
    case 0x01:
      v.frequency = form;
      break;
    case 0x02:
      v.start = SetHigh(v.start, form);
      break;
    case 0x03:
      v.start = SetLow(v.start, form);
      break;
    case 0x04:
      v.end = SetHigh(v.end, form);
      break;
    case 0x05:
      v.end = SetLow(v.end, form);
      break;
    case 0x09:
      v.volume = form >> 4;
      break;
    case 0x0A:
      v.position = SetHigh(position, form) << 1;
      break;
    case 0x0B:
      v.position = SetLow(position, form) << 1;
      break;
    default:
      dramAddress_ = (dramAddress_ & 0xF0000) | form;
      break;
  }
}

void Gf1::SetActiveVoices(uint8_t value) {
  activeVoicesRegister_ = value;
  const int voices = std::clamp((value & 0x1F) + 1, kMinVoices, kMaxVoices);
  if (voices == activeVoices_) return;
  // The rate changes from here on: count the samples due from now at the new rate.
  anchorTick_ = renderedTick_;
  anchorSamples_ = 0;
  activeVoices_ = voices;
}

// ---- Time -----------------------------------------------------------------------------------

void Gf1::CatchUp() {
  if (clock_) AdvanceTo(clock_());
}

void Gf1::AdvanceTo(Tick now) {
  if (now <= renderedTick_) return;
  renderedTick_ = now;
  const uint64_t elapsed = now - anchorTick_;
  const uint64_t due = elapsed * kGf1ClockHz / (static_cast<uint64_t>(activeVoices_) * kPitHz);
  if (due <= anchorSamples_) return;
  const uint64_t samples = due - anchorSamples_;
  anchorSamples_ = due;
  RenderSamples(static_cast<size_t>(samples));
}

void Gf1::RenderSamples(size_t samples) {
  while (samples > 0) {
    const size_t n = std::min(samples, kBlock);
    RenderBlock(frames_.data(), n);
    AudioInput* output = outputSource_ ? outputSource_() : output_;
    if (output != nullptr) output->Push(frames_.data(), n, outputRateHz());
    if (!streamPath_.empty() && !streamFile_ && audible()) {
      streamFile_ = std::make_unique<WavWriter>();
      if (!streamFile_->Open(streamPath_, static_cast<uint32_t>(outputRateHz()), 2, 16))
        streamPath_.clear();
    }
    if (streamFile_ && streamFile_->isOpen()) streamFile_->Write(frames_.data(), n * 4);
    samples -= n;
  }
}

// ---- Sound ----------------------------------------------------------------------------------

void Gf1::RenderBlock(int16_t* out, size_t samples) {
  std::fill_n(mixLeft_.begin(), samples, 0.0F);
  std::fill_n(mixRight_.begin(), samples, 0.0F);
  if ((reset_ & kRun) != 0) {
    for (int i = 0; i < activeVoices_; ++i)
      RenderVoice(voices_[i], mixLeft_.data(), mixRight_.data(), samples, true);
  }
  if (!audible()) {
    std::fill_n(out, 2 * samples, int16_t{0});
    return;
  }
  // Rounded to the nearest, ties to even, as lrint rounds: adding 1.5 * 2^23 leaves the integer
  // in the low bits of the float (exact for the clamped range), and the loop vectorises.
  constexpr float kRound = 12582912.0F;
  for (size_t i = 0; i < samples; ++i) {
    const float l = std::clamp(mixLeft_[i], -32768.0F, 32767.0F) + kRound;
    const float r = std::clamp(mixRight_[i], -32768.0F, 32767.0F) + kRound;
    out[2 * i] = static_cast<int16_t>(static_cast<int32_t>(l - kRound));
    out[2 * i + 1] = static_cast<int16_t>(static_cast<int32_t>(r - kRound));
  }
}

void Gf1::RenderVoice(Gf1Voice& v, float* left, float* right, size_t samples, bool mixIn) {
  const auto& gains = GainTable();
  const auto& pans = PanTable();
  const uint8_t* dram = dram_.data();
  const uint32_t mask = ramMask_;
  constexpr float kFraction = 1.0F / (1 << kFractionBits);
  size_t i = 0;
  while (i < samples) {
    const bool ramping = (v.rampControl & (kStopped | kStop)) == 0;
    size_t run = samples - i;
    if (ramping) {
      if (v.rampCountdown == 0) v.rampCountdown = RampPeriod(v.rampRate);
      run = std::min<size_t>(run, v.rampCountdown);
    }
    if ((v.control & (kStopped | kStop)) == 0) {
      const float gain = gains[v.volume & 0xFFF];
      // The sample is formed with 10 fraction bits; the gains take them out again.
      const float gl = mixIn ? gain * pans[v.pan & 15].left * kFraction : 0.0F;
      const float gr = mixIn ? gain * pans[v.pan & 15].right * kFraction : 0.0F;
      int64_t pos = v.position;
      const int64_t step = v.frequency;
      const int64_t end = static_cast<int64_t>(v.end) << 1;
      const int64_t start = static_cast<int64_t>(v.start) << 1;
      // Kept in locals: the sample loop stores floats, which the compiler cannot tell apart
      // from the voice's byte registers.
      bool backwards = (v.control & kBackwards) != 0;
      size_t k = i;
      const size_t stop = i + run;
      while (k < stop) {
        // Samples until the one after which the position meets its bound; none of them needs
        // a check.
        const int64_t room = backwards ? pos - start : end - pos;
        size_t until = SIZE_MAX;
        if (room <= 0) {
          until = 1;
        } else if (step > 0) {
          until = static_cast<size_t>((room + step - 1) / step);
        }
        const size_t n = std::min(until, stop - k);
        const int64_t delta = backwards ? -step : step;
        const size_t last = k + n;
        if (gl == 0.0F && gr == 0.0F) {
          // A voice at volume 0 adds nothing: only its position moves.
          pos += static_cast<int64_t>(n) * delta;
          k = last;
        }
        for (; k < last; ++k) {
          const auto address = static_cast<uint32_t>(pos >> kFractionBits);
          const int s0 = static_cast<int8_t>(dram[address & mask]);
          const int s1 = static_cast<int8_t>(dram[(address + 1) & mask]);
          const auto frac = static_cast<int>(pos & ((1 << kFractionBits) - 1));
          const float s = static_cast<float>((s0 << kFractionBits) + (s1 - s0) * frac);
          left[k] += s * gl;
          right[k] += s * gr;
          pos += delta;
        }
        if (n < until) break;  // the run ended first
        v.position = static_cast<uint32_t>(pos);
        if (!WrapAtBoundary(v)) break;
        pos = static_cast<int32_t>(v.position);
        backwards = (v.control & kBackwards) != 0;
      }
      if ((v.control & (kStopped | kStop)) == 0) v.position = static_cast<uint32_t>(pos);
    }
    i += run;
    if (ramping) {
      v.rampCountdown = static_cast<uint16_t>(v.rampCountdown - run);
      if (v.rampCountdown == 0) StepRamp(v);
    }
  }
}

// The voice has just reached its end (forwards) or its loop start (backwards), possibly past it.
// Returns false when it stopped there.
bool Gf1::WrapAtBoundary(Gf1Voice& v) {
  const int64_t start = static_cast<int64_t>(v.start) << 1;
  const int64_t end = static_cast<int64_t>(v.end) << 1;
  const int64_t pos = static_cast<int64_t>(static_cast<int32_t>(v.position));
  const bool backwards = (v.control & kBackwards) != 0;
  if (v.control & kIrqEnable) v.control |= kIrqPending;
  if ((v.control & kLoop) == 0) {
    v.control |= kStopped;
    v.position = static_cast<uint32_t>(backwards ? start : end);
    return false;
  }
  const int64_t length = end - start;
  if (length <= 0) {
    // No room to loop in: the voice stands at its loop start.
    v.position = static_cast<uint32_t>(start);
    return true;
  }
  int64_t overshoot = backwards ? start - pos : pos - end;
  overshoot %= length;
  if (v.control & kBidirectional) {
    v.control ^= kBackwards;
    v.position = static_cast<uint32_t>(backwards ? start + overshoot : end - overshoot);
  } else {
    v.position = static_cast<uint32_t>(backwards ? end - overshoot : start + overshoot);
  }
  return true;
}

void Gf1::StepRamp(Gf1Voice& v) {
  v.rampCountdown = RampPeriod(v.rampRate);
  const int step = v.rampRate & 0x3F;
  const int low = v.rampStart << 4;
  const int high = v.rampEnd << 4;
  const bool down = (v.rampControl & kBackwards) != 0;
  int volume = v.volume;
  bool reached = false;
  if (down) {
    volume -= step;
    if (volume <= low) volume = low, reached = true;
  } else {
    volume += step;
    if (volume >= high) volume = high, reached = true;
  }
  if (reached) {
    if (v.rampControl & kIrqEnable) v.rampControl |= kIrqPending;
    if ((v.rampControl & kLoop) == 0) {
      v.rampControl |= kStopped;
    } else if (v.rampControl & kBidirectional) {
      v.rampControl ^= kBackwards;
    } else {
      volume = down ? high : low;
    }
  }
  v.volume = static_cast<uint16_t>(std::clamp(volume, 0, 4095));
}

}  // namespace platform
