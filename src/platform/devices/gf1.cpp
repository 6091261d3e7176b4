#include "platform/devices/gf1.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/gf1_voice_mix.h"
#include "platform/machine/capture.h"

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
// A port access renders a few samples at a time: they go to the audio input in runs of at least
// this many frames (under 3 ms), as the Sound Blaster's do.
constexpr size_t kPushFrames = 128;
// Rendering by time waits until this many samples are due (about 2 ms at most rates).
constexpr uint64_t kMinRenderRun = 64;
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

// An 8-bit register's value as the 16-bit view shows it, and back.
uint16_t ByteView(unsigned b) {
  return static_cast<uint16_t>((b & 0xFF) << 8);
}
uint8_t HighByte(uint16_t view) {
  return static_cast<uint8_t>(view >> 8);
}

uint16_t RampPeriod(uint8_t rate) {
  return static_cast<uint16_t>(1u << (3 * (rate >> 6)));
}

}  // namespace

Gf1::Gf1(uint16_t basePort, uint32_t ramKb, AudioInput* output)
    : base_(basePort),
      output_(output),
      dram_(RamBytes(ramKb) + kDramTail, 0),
      ramMask_(RamBytes(ramKb) - 1),
      mixLeft_(kBlock),
      mixRight_(kBlock),
      frames_(kBlock * 2) {}

Gf1::~Gf1() = default;

bool Gf1::SetStreamTap(StreamTap* tap) {
  // The stream that ends gets every sample up to the last time the chip was told of.
  if (tap_ != nullptr) RenderUpTo(toldTick_, 0);
  tap_ = tap;
  streaming_ = false;
  // The stream starts again at the first audible sample, when the output rate is the one the
  // program chose.
  if (tap_ && !tap_->Start(static_cast<uint32_t>(outputRateHz()), 2, 16)) tap_ = nullptr;
  return tap == nullptr || tap_ != nullptr;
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
  // The selects only say where the next data access goes: they change nothing that sounds.
  switch (static_cast<uint16_t>(port - base_)) {
    case kMixControl:
      CatchUp();
      mixControl_ = value;
      break;
    case kVoiceSelect:
      voiceSelect_ = value & 0x1F;
      break;
    case kRegisterSelect:
      registerSelect_ = value;
      break;
    case kDataLow:
      DataWrite(value, true, false);
      break;
    case kDataHigh:
      DataWrite(static_cast<uint16_t>(value << 8), false, true);
      break;
    case kDramData:
      if (DramHeard()) CatchUp();  // else the byte changes nothing that sounds until a write
      dram_[dramAddress_ & ramMask_] = value;
      if ((dramAddress_ & ramMask_) == 0) dram_[ramMask_ + 1] = value;  // the wrap-around copy
      break;
    default:
      CatchUp();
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
  DataWrite(value, true, true);
}

// ---- Registers ----------------------------------------------------------------------------
// Every register is seen as 16 bits; an 8-bit register is the high byte (port 105h), so a word
// write of a volume value to a ramp bound keeps its high byte, as the chip does.

// The register numbers. Voice registers 00h-0Dh and the voice count 0Eh read at 80h + number as
// well; 8Fh is read only.
enum class Gf1Register : uint8_t {
  kVoiceControl = 0x00,
  kFrequency = 0x01,
  kLoopStartHigh = 0x02,
  kLoopStartLow = 0x03,
  kEndHigh = 0x04,
  kEndLow = 0x05,
  kRampRate = 0x06,
  kRampStart = 0x07,
  kRampEnd = 0x08,
  kVolume = 0x09,
  kPositionHigh = 0x0A,
  kPositionLow = 0x0B,
  kPan = 0x0C,
  kRampControl = 0x0D,
  kActiveVoices = 0x0E,
  kDmaControl = 0x41,
  kDramAddressLow = 0x43,
  kDramAddressHigh = 0x44,
  kTimerControl = 0x45,
  kSamplingControl = 0x49,
  kReset = 0x4C,
  kInterruptSource = 0x8F,
};

// One register: read gives its 16-bit view (some reads of 8-bit registers clear a request; those
// of 16-bit registers change nothing, so a byte write can merge into the view); write stores a
// new view. A register without write is read only; one without read reads 0.
struct Gf1::Register {
  bool sixteenBit = false;
  uint16_t (*read)(Gf1& chip, Gf1Voice& voice) = nullptr;
  void (*write)(Gf1& chip, Gf1Voice& voice, uint16_t view) = nullptr;
};

const std::array<Gf1::Register, 256>& Gf1::RegisterMap() {
  static const std::array<Register, 256> map = [] {
    std::array<Register, 256> m{};
    auto at = [&m](Gf1Register r) -> Register& { return m[static_cast<uint8_t>(r)]; };
    using R = Gf1Register;

    at(R::kVoiceControl) = {false, [](Gf1&, Gf1Voice& v) { return ByteView(v.control); },
                            [](Gf1&, Gf1Voice& v, uint16_t x) { v.control = HighByte(x); }};
    at(R::kFrequency) = {true, [](Gf1&, Gf1Voice& v) { return v.frequency; },
                         [](Gf1&, Gf1Voice& v, uint16_t x) { v.frequency = x; }};
    at(R::kLoopStartHigh) = {true,
                             [](Gf1&, Gf1Voice& v) { return static_cast<uint16_t>(v.start >> 16); },
                             [](Gf1&, Gf1Voice& v, uint16_t x) { v.start = SetHigh(v.start, x); }};
    at(R::kLoopStartLow) = {true, [](Gf1&, Gf1Voice& v) { return static_cast<uint16_t>(v.start); },
                            [](Gf1&, Gf1Voice& v, uint16_t x) { v.start = SetLow(v.start, x); }};
    at(R::kEndHigh) = {true, [](Gf1&, Gf1Voice& v) { return static_cast<uint16_t>(v.end >> 16); },
                       [](Gf1&, Gf1Voice& v, uint16_t x) { v.end = SetHigh(v.end, x); }};
    at(R::kEndLow) = {true, [](Gf1&, Gf1Voice& v) { return static_cast<uint16_t>(v.end); },
                      [](Gf1&, Gf1Voice& v, uint16_t x) { v.end = SetLow(v.end, x); }};
    at(R::kRampRate) = {false, [](Gf1&, Gf1Voice& v) { return ByteView(v.rampRate); },
                        [](Gf1&, Gf1Voice& v, uint16_t x) { v.rampRate = HighByte(x); }};
    at(R::kRampStart) = {false, [](Gf1&, Gf1Voice& v) { return ByteView(v.rampStart); },
                         [](Gf1&, Gf1Voice& v, uint16_t x) { v.rampStart = HighByte(x); }};
    at(R::kRampEnd) = {false, [](Gf1&, Gf1Voice& v) { return ByteView(v.rampEnd); },
                       [](Gf1&, Gf1Voice& v, uint16_t x) { v.rampEnd = HighByte(x); }};
    at(R::kVolume) = {true, [](Gf1&, Gf1Voice& v) { return static_cast<uint16_t>(v.volume << 4); },
                      [](Gf1&, Gf1Voice& v, uint16_t x) { v.volume = x >> 4; }};
    // The position register shows the top 9 of the 10 fraction bits kept inside.
    at(R::kPositionHigh) = {
        true, [](Gf1&, Gf1Voice& v) { return static_cast<uint16_t>((v.position >> 1) >> 16); },
        [](Gf1&, Gf1Voice& v, uint16_t x) { v.position = SetHigh(v.position >> 1, x) << 1; }};
    at(R::kPositionLow) = {
        true, [](Gf1&, Gf1Voice& v) { return static_cast<uint16_t>(v.position >> 1); },
        [](Gf1&, Gf1Voice& v, uint16_t x) { v.position = SetLow(v.position >> 1, x) << 1; }};
    at(R::kPan) = {false, [](Gf1&, Gf1Voice& v) { return ByteView(v.pan); },
                   [](Gf1&, Gf1Voice& v, uint16_t x) { v.pan = HighByte(x) & 0x0F; }};
    at(R::kRampControl) = {false, [](Gf1&, Gf1Voice& v) { return ByteView(v.rampControl); },
                           [](Gf1&, Gf1Voice& v, uint16_t x) {
                             v.rampControl = HighByte(x);
                             if ((v.rampControl & (kStopped | kStop)) == 0)
                               v.rampCountdown = RampPeriod(v.rampRate);
                           }};
    at(R::kActiveVoices) = {false,
                            [](Gf1& c, Gf1Voice&) { return ByteView(c.activeVoicesRegister_); },
                            [](Gf1& c, Gf1Voice&, uint16_t x) { c.SetActiveVoices(HighByte(x)); }};
    at(R::kDmaControl) = {false,
                          [](Gf1& c, Gf1Voice&) {
                            const uint8_t value = c.dmaControl_;
                            // Reading clears a finished-transfer request.
                            c.dmaControl_ &= static_cast<uint8_t>(~0x40);
                            return ByteView(value);
                          },
                          [](Gf1& c, Gf1Voice&, uint16_t x) { c.dmaControl_ = HighByte(x); }};
    at(R::kDramAddressLow) = {
        true, [](Gf1& c, Gf1Voice&) { return static_cast<uint16_t>(c.dramAddress_); },
        [](Gf1& c, Gf1Voice&, uint16_t x) { c.dramAddress_ = (c.dramAddress_ & 0xF0000) | x; }};
    at(R::kDramAddressHigh) = {false,
                               [](Gf1& c, Gf1Voice&) { return ByteView(c.dramAddress_ >> 16); },
                               [](Gf1& c, Gf1Voice&, uint16_t x) {
                                 c.dramAddress_ = (c.dramAddress_ & 0xFFFF) |
                                                  (static_cast<uint32_t>(HighByte(x) & 0x0F) << 16);
                               }};
    at(R::kTimerControl) = {false, [](Gf1& c, Gf1Voice&) { return ByteView(c.timerControl_); },
                            [](Gf1& c, Gf1Voice&, uint16_t x) { c.timerControl_ = HighByte(x); }};
    at(R::kSamplingControl) = {
        false,
        [](Gf1& c, Gf1Voice&) {
          const uint8_t value = c.samplingControl_;
          c.samplingControl_ &= static_cast<uint8_t>(~0x40);
          return ByteView(value);
        },
        [](Gf1& c, Gf1Voice&, uint16_t x) { c.samplingControl_ = HighByte(x); }};
    at(R::kReset) = {false, [](Gf1& c, Gf1Voice&) { return ByteView(c.reset_); },
                     [](Gf1& c, Gf1Voice&, uint16_t x) {
                       const uint8_t b = HighByte(x);
                       if ((b & kRun) == 0) {
                         // Held in reset: the chip's requests and its DMA, timer and sampling
                         // set-up clear.
                         c.dmaControl_ = c.timerControl_ = c.samplingControl_ = 0;
                         for (auto& each : c.voices_) {
                           each.control &= static_cast<uint8_t>(~kIrqPending);
                           each.rampControl &= static_cast<uint8_t>(~kIrqPending);
                         }
                       }
                       c.reset_ = b;
                     }};
    // The lowest voice with a pending request; reading clears it. Bits 7 and 6 are low while a
    // wave or ramp request is pending.
    at(R::kInterruptSource) = {
        false, [](Gf1& c, Gf1Voice&) {
          for (int i = 0; i < c.activeVoices_; ++i) {
            Gf1Voice& p = c.voices_[i];
            const bool wave = (p.control & kIrqPending) != 0;
            const bool ramp = (p.rampControl & kIrqPending) != 0;
            if (!wave && !ramp) continue;
            p.control &= static_cast<uint8_t>(~kIrqPending);
            p.rampControl &= static_cast<uint8_t>(~kIrqPending);
            return ByteView(0x20 | (wave ? 0 : 0x80) | (ramp ? 0 : 0x40) | i);
          }
          return ByteView(0xE0);
        }};
    return m;
  }();
  return map;
}

uint16_t Gf1::ReadRegister() {
  const uint8_t reg = registerSelect_;
  const uint8_t readAlias = reg & 0x7F;
  const uint8_t number =
      readAlias <= static_cast<uint8_t>(Gf1Register::kActiveVoices) ? readAlias : reg;
  const Register& r = RegisterMap()[number];
  return r.read ? r.read(*this, voices_[voiceSelect_]) : 0;
}

void Gf1::WriteRegister(uint16_t value, bool lowByte, bool highByte) {
  if (registerSelect_ != static_cast<uint8_t>(Gf1Register::kDramAddressHigh))
    dramHeardKnown_ = false;
  ApplyRegisterWrite(voices_[voiceSelect_], value, lowByte, highByte);
}

void Gf1::ApplyRegisterWrite(Gf1Voice& v, uint16_t value, bool lowByte, bool highByte) {
  const uint8_t reg = registerSelect_;
  if (reg >= 0x80) return;  // read numbers
  const Register& r = RegisterMap()[reg];
  if (!r.write) return;
  if (!r.sixteenBit) {
    if (highByte) r.write(*this, v, value);
    return;
  }
  // A 16-bit register: merge the bytes written into its present view.
  uint16_t view = r.read(*this, v);
  if (lowByte) view = static_cast<uint16_t>((view & 0xFF00) | (value & 0x00FF));
  if (highByte) view = static_cast<uint16_t>((view & 0x00FF) | (value & 0xFF00));
  r.write(*this, v, view);
}

bool Gf1::WriteChangesNothing(uint16_t value, bool lowByte, bool highByte) {
  const uint8_t reg = registerSelect_;
  if (reg >= 0x80 || !RegisterMap()[reg].write) return true;
  // The voice registers touch their voice alone: tried on a copy, the write shows its effect.
  if (reg > static_cast<uint8_t>(Gf1Register::kRampControl)) return false;
  Gf1Voice copy = voices_[voiceSelect_];
  ApplyRegisterWrite(copy, value, lowByte, highByte);
  return copy == voices_[voiceSelect_];
}

void Gf1::DataWrite(uint16_t value, bool lowByte, bool highByte) {
  // The DRAM address only says where the next data port access goes: a sample upload sets it
  // for every byte, and nothing that sounds needs to catch up first.
  if (registerSelect_ == static_cast<uint8_t>(Gf1Register::kDramAddressLow)) {
    if (lowByte) dramAddress_ = (dramAddress_ & ~0xFFu) | (value & 0x00FFu);
    if (highByte) dramAddress_ = (dramAddress_ & ~0xFF00u) | (value & 0xFF00u);
    return;
  }
  if (registerSelect_ == static_cast<uint8_t>(Gf1Register::kDramAddressHigh)) {
    if (highByte) WriteRegister(value, lowByte, highByte);
    return;
  }
  // A player rewrites its voices' settings on every tick, mostly with the values they have.
  if (WriteChangesNothing(value, lowByte, highByte)) return;
  CatchUp();
  WriteRegister(value, lowByte, highByte);
}

void Gf1::SetActiveVoices(uint8_t value) {
  activeVoicesRegister_ = value;
  const int voices = std::clamp((value & 0x1F) + 1, kMinVoices, kMaxVoices);
  if (voices == activeVoices_) return;
  PushPending();  // the frames made so far go out at the rate they were made at
  // The rate changes from here on: count the samples due from now at the new rate.
  anchorTick_ = renderedTick_;
  anchorSamples_ = 0;
  runDueTick_ = 0;
  activeVoices_ = voices;
}

// ---- Time -----------------------------------------------------------------------------------

void Gf1::CatchUp() {
  RenderUpTo(clock_ ? std::max(clock_(), toldTick_) : toldTick_, 0);
}

void Gf1::AdvanceTo(Tick now) {
  // The machine advances the chip at every access to its ports and at every event: a few
  // samples wait for the next run, or for an access that changes or shows what sounds.
  toldTick_ = std::max(toldTick_, now);
  RenderUpTo(now, kMinRenderRun);
}

void Gf1::RenderUpTo(Tick now, uint64_t atLeast) {
  if (now <= renderedTick_ || (atLeast > 0 && now < runDueTick_)) return;
  const uint64_t elapsed = now - anchorTick_;
  const uint64_t perTick = static_cast<uint64_t>(activeVoices_) * kPitHz;
  const uint64_t due = elapsed * kGf1ClockHz / perTick;
  if (atLeast > 0 && due < anchorSamples_ + atLeast) {
    // The first tick with the run due: until then an advance needs no division.
    runDueTick_ =
        anchorTick_ + ((anchorSamples_ + atLeast) * perTick + kGf1ClockHz - 1) / kGf1ClockHz;
    return;
  }
  renderedTick_ = now;
  if (due <= anchorSamples_) return;
  const uint64_t samples = due - anchorSamples_;
  anchorSamples_ = due;
  Render(static_cast<size_t>(samples));
}

void Gf1::Render(size_t samples) {
  while (samples > 0) {
    const size_t n = std::min(samples, kBlock - pendingFrames_);
    int16_t* out = frames_.data() + 2 * pendingFrames_;
    RenderBlock(out, n);
    if (tap_ && !streaming_ && audible()) {
      streaming_ = tap_->Start(static_cast<uint32_t>(outputRateHz()), 2, 16);
      if (!streaming_) tap_ = nullptr;
    }
    if (streaming_) tap_->Write(out, n * 4);
    pendingFrames_ += n;
    if (pendingFrames_ >= kPushFrames) PushPending();
    samples -= n;
  }
}

// Whether a sample rendered now reads the DRAM: the chip runs and an active voice plays. Known
// until a register write other than the DRAM address's (a voice that stops only reads less).
bool Gf1::DramHeard() {
  if (dramHeardKnown_) return dramHeard_;
  dramHeard_ = false;
  for (int i = 0; (reset_ & kRun) != 0 && i < activeVoices_; ++i)
    dramHeard_ = dramHeard_ || (voices_[i].control & (kStopped | kStop)) == 0;
  dramHeardKnown_ = true;
  return dramHeard_;
}

// ---- Sound ----------------------------------------------------------------------------------

namespace {
// The mix as interleaved samples, rounded to the nearest, ties to even, as lrint rounds: adding
// 1.5 * 2^23 leaves the integer in the low bits of the float (exact for the clamped range).
// Four frames at a time in vectors of the compiler's extension (it does not vectorise the clamp
// of a plain loop itself), the rest one by one; both give the same samples.
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = int32_t __attribute__((vector_size(16)));
using Ints8 = int32_t __attribute__((vector_size(32)));
using Shorts8 = int16_t __attribute__((vector_size(16)));
constexpr float kRound = 12582912.0F;

float Held(float v) {
  return std::clamp(v, -32768.0F, 32767.0F);
}

Floats4 Held(Floats4 v) {
  const Floats4 low = Floats4{} - 32768.0F;
  const Floats4 high = Floats4{} + 32767.0F;
  v = v < low ? low : v;  // std::clamp's two tests, in its order
  return high < v ? high : v;
}

void ToSamples(const float* left, const float* right, int16_t* out, size_t samples) {
  size_t i = 0;
  for (; i + 4 <= samples; i += 4) {
    Floats4 l, r;
    std::memcpy(&l, left + i, sizeof l);
    std::memcpy(&r, right + i, sizeof r);
    const Ints4 li = __builtin_convertvector((Held(l) + kRound) - kRound, Ints4);
    const Ints4 ri = __builtin_convertvector((Held(r) + kRound) - kRound, Ints4);
    const Ints8 frames = __builtin_shufflevector(li, ri, 0, 4, 1, 5, 2, 6, 3, 7);
    const Shorts8 packed = __builtin_convertvector(frames, Shorts8);
    std::memcpy(out + 2 * i, &packed, sizeof packed);
  }
  for (; i < samples; ++i) {
    out[2 * i] = static_cast<int16_t>(static_cast<int32_t>((Held(left[i]) + kRound) - kRound));
    out[2 * i + 1] = static_cast<int16_t>(static_cast<int32_t>((Held(right[i]) + kRound) - kRound));
  }
}
}  // namespace

void Gf1::RenderBlock(int16_t* out, size_t samples) {
  // A chip held in reset neither plays nor sounds (audible() needs it running).
  if ((reset_ & kRun) == 0) {
    std::fill_n(out, 2 * samples, int16_t{0});
    return;
  }
  std::fill_n(mixLeft_.begin(), samples, 0.0F);
  std::fill_n(mixRight_.begin(), samples, 0.0F);
  for (int i = 0; i < activeVoices_; ++i) {
    Gf1Voice& v = voices_[i];
    // A voice whose playing and ramp both stand still neither sounds nor changes.
    if ((v.control & (kStopped | kStop)) != 0 && (v.rampControl & (kStopped | kStop)) != 0)
      continue;
    RenderVoice(v, mixLeft_.data(), mixRight_.data(), samples, true);
  }
  if (!audible()) {
    std::fill_n(out, 2 * samples, int16_t{0});
    return;
  }
  ToSamples(mixLeft_.data(), mixRight_.data(), out, samples);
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
        // The interpolated sample as an integer with 10 fraction bits.
        auto sampleAt = [&](int64_t at) {
          const auto address = static_cast<uint32_t>(at >> kFractionBits);
          const int s0 = static_cast<int8_t>(dram[address & mask]);
          const int s1 = static_cast<int8_t>(dram[(address + 1) & mask]);
          const auto frac = static_cast<int>(at & ((1 << kFractionBits) - 1));
          return (s0 << kFractionBits) + (s1 - s0) * frac;
        };
        // Four samples a turn: read one by one, scaled and added in vectors, with the same
        // products and sums as one at a time.
        // Eight at a time where the processor can gather, for positions that fit its lanes.
        const int64_t final = pos + static_cast<int64_t>(last - k) * delta;
        if (Gf1HasAvx2() && std::min(pos, final) >= 0 && std::max(pos, final) <= INT32_MAX)
          k = MixVoiceRunAvx2(dram, mask, pos, delta, k, last, gl, gr, left, right);
        const Floats4 gainLeft = Floats4{} + gl;
        const Floats4 gainRight = Floats4{} + gr;
        for (; k + 4 <= last; k += 4) {
          const Ints4 whole = {sampleAt(pos), sampleAt(pos + delta), sampleAt(pos + 2 * delta),
                               sampleAt(pos + 3 * delta)};
          pos += 4 * delta;
          const Floats4 s = __builtin_convertvector(whole, Floats4);
          Floats4 l, r;
          std::memcpy(&l, left + k, sizeof l);
          std::memcpy(&r, right + k, sizeof r);
          l += s * gainLeft;
          r += s * gainRight;
          std::memcpy(left + k, &l, sizeof l);
          std::memcpy(right + k, &r, sizeof r);
        }
        for (; k < last; ++k) {
          const auto s = static_cast<float>(sampleAt(pos));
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
