// The machine's mixer: each input's frames are resampled to the output rate with a Kaiser-windowed
// sinc low-pass (a polyphase table, linearly interpolated between phases) and summed.
//
// Time model: every input starts at machine time 0 and its frames are contiguous, so output frame
// k of every input stands for the same instant. An input's position advances by inputRate /
// outputRate per output frame; where the rate changes inside the buffer the step changes at that
// frame exactly, so the time line (and a tone's phase) goes on without a jump. The kernel reaches
// kHalfTaps input frames ahead; that is the mixer's whole latency (under 1 ms at 22 kHz).
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace platform {

namespace {

// Zero crossings of the sinc on each side of the centre (at the narrower cutoff of a rate that
// is downsampled the kernel widens in proportion).
constexpr int kHalfTaps = 32;
constexpr int kPhases = 256;
constexpr double kKaiserBeta = 9.0;
// Passband edge as a share of the lower Nyquist frequency: the rest is the transition band.
constexpr double kCutoffShare = 0.92;
// Downsampling by more than this keeps the widest kernel (some aliasing, bounded cost).
constexpr double kMaxDownsampling = 8.0;
// Rates outside this range are taken as its nearest bound.
constexpr double kMinRateHz = 1000.0;
constexpr double kMaxRateHz = 1'000'000.0;
// When nobody pulls, the oldest mixed output past this much is dropped, so memory stays bounded.
constexpr double kMaxBufferedSeconds = 10.0;

// One side of a symmetric low-pass kernel, sampled at kPhases points per input frame.
struct Kernel {
  int halfWidth = 0;            // input frames on each side
  double phasesPerFrame = 0.0;  // table points per input frame
  std::vector<float> table;     // h(t) for t = i / phasesPerFrame, i = 0 .. halfWidth * kPhases + 1
};

std::shared_ptr<const Kernel> MakeKernel(double ratio) {
  // ratio = input rate / output rate; above 1 the cutoff follows the output's Nyquist frequency.
  const double squeeze = std::clamp(ratio, 1.0, kMaxDownsampling);
  const double cutoff = 0.5 * kCutoffShare / squeeze;  // cycles per input frame
  auto kernel = std::make_shared<Kernel>();
  kernel->halfWidth = static_cast<int>(std::ceil(kHalfTaps * squeeze));
  kernel->phasesPerFrame = kPhases;
  const int points = kernel->halfWidth * kPhases + 2;
  kernel->table.resize(static_cast<size_t>(points));
  const double norm = std::cyl_bessel_i(0.0, kKaiserBeta);
  for (int i = 0; i < points; ++i) {
    const double t = static_cast<double>(i) / kPhases;
    const double x = t / kernel->halfWidth;
    double value = 0.0;
    if (x < 1.0) {
      const double arg = 2.0 * std::numbers::pi * cutoff * t;
      const double sinc = (t == 0.0) ? 1.0 : std::sin(arg) / arg;
      const double window = std::cyl_bessel_i(0.0, kKaiserBeta * std::sqrt(1.0 - x * x)) / norm;
      value = 2.0 * cutoff * sinc * window;
    }
    kernel->table[static_cast<size_t>(i)] = static_cast<float>(value);
  }
  return kernel;
}

}  // namespace

struct AudioMixer::Shared {
  mutable std::mutex mutex;
  // By downsampling factor (1 for every upsampled input).
  std::map<double, std::shared_ptr<const Kernel>> kernels;
};

// One input: its frames as floats, the rate of each stretch of them, and where output stands.
struct AudioMixer::Channel : AudioInput {
  struct Segment {
    double start = 0.0;  // first frame of the stretch, in buffer frames
    double step = 1.0;   // input frames per output frame
    std::shared_ptr<const Kernel> kernel;
  };

  Channel(AudioMixer& owner, std::string channelName)
      : mixer(owner), name(std::move(channelName)) {}

  void Push(const int16_t* stereoFrames, size_t frames, double rateHz) override;

  // Buffer frames held (each two floats).
  double end() const { return static_cast<double>(samples.size() / 2); }

  size_t SegmentAt(double pos, size_t hint) const {
    while (hint + 1 < segments.size() && segments[hint + 1].start <= pos) ++hint;
    return hint;
  }

  // The position one output frame after pos: the time of one output frame is spent at the rate
  // of each stretch it passes through.
  double Next(double pos, size_t& seg) const {
    seg = SegmentAt(pos, seg);
    double timeLeft = 1.0;
    while (seg + 1 < segments.size()) {
      const double boundary = segments[seg + 1].start;
      const double reach = pos + timeLeft * segments[seg].step;
      if (reach < boundary) return reach;
      timeLeft -= (boundary - pos) / segments[seg].step;
      pos = boundary;
      ++seg;
    }
    return pos + timeLeft * segments[seg].step;
  }

  // The first output frame sits on the first pushed frame, after the silent history.
  double FirstPosition() const { return static_cast<double>(kHistory); }

  bool Ready(double pos, size_t seg) const {
    return std::floor(pos) + segments[seg].kernel->halfWidth < end();
  }

  // Counts the output frames the buffer now covers.
  void Scan() {
    if (segments.empty()) return;
    while (true) {
      size_t seg = scanSeg;
      const double pos = scanStarted ? Next(scanLast, seg) : FirstPosition();
      seg = SegmentAt(pos, seg);
      if (!Ready(pos, seg)) return;
      scanLast = pos;
      scanSeg = seg;
      scanStarted = true;
      ++ready;
    }
  }

  // Renders the next output frame, added into out[0..1].
  void RenderNext(float* out) {
    const double pos = started ? Next(last, lastSeg) : FirstPosition();
    lastSeg = SegmentAt(pos, lastSeg);
    last = pos;
    started = true;
    --ready;
    const Kernel& k = *segments[lastSeg].kernel;
    const double base = std::floor(pos);
    const double frac = pos - base;
    const auto centre = static_cast<int64_t>(base);
    // Taps at centre - j (j >= 0) lie frac + j frames away; taps at centre + j (j >= 1) lie
    // j - frac away.
    const double phaseBack = frac * k.phasesPerFrame;
    const double phaseAhead = (1.0 - frac) * k.phasesPerFrame;
    float left = 0.0F;
    float right = 0.0F;
    auto tap = [&](int64_t frame, double phase) {
      const auto index = static_cast<size_t>(phase);
      const auto mix = static_cast<float>(phase - static_cast<double>(index));
      const float h = k.table[index] + (k.table[index + 1] - k.table[index]) * mix;
      const size_t at = static_cast<size_t>(frame) * 2;
      left += samples[at] * h;
      right += samples[at + 1] * h;
    };
    for (int j = 0; j < k.halfWidth; ++j) {
      const int64_t frame = centre - j;
      if (frame >= 0) tap(frame, phaseBack + j * k.phasesPerFrame);
    }
    for (int j = 0; j < k.halfWidth; ++j) {
      const int64_t frame = centre + 1 + j;
      if (static_cast<double>(frame) < end()) tap(frame, phaseAhead + j * k.phasesPerFrame);
    }
    out[0] += left;
    out[1] += right;
  }

  // Skips the next output frame without rendering it.
  void SkipNext() {
    last = started ? Next(last, lastSeg) : FirstPosition();
    lastSeg = SegmentAt(last, lastSeg);
    started = true;
    --ready;
  }

  // Drops the frames no later output frame can reach and moves every position with them.
  void Compact() {
    if (!started) return;
    const int widest = kHalfTaps * static_cast<int>(kMaxDownsampling) + 2;
    const double keepFrom = std::floor(last) - widest;
    if (keepFrom < 4096.0) return;
    const auto drop = static_cast<size_t>(keepFrom);
    samples.erase(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(drop * 2));
    const double d = static_cast<double>(drop);
    last -= d;
    scanLast -= d;
    for (auto& s : segments) s.start -= d;
    // Stretches wholly before the kept frames are no longer needed.
    size_t firstNeeded = 0;
    while (firstNeeded + 1 < segments.size() && segments[firstNeeded + 1].start <= 0.0)
      ++firstNeeded;
    if (firstNeeded > 0) {
      segments.erase(segments.begin(), segments.begin() + static_cast<ptrdiff_t>(firstNeeded));
      lastSeg = lastSeg >= firstNeeded ? lastSeg - firstNeeded : 0;
      scanSeg = scanSeg >= firstNeeded ? scanSeg - firstNeeded : 0;
    }
  }

  static constexpr int kHistory = kHalfTaps * static_cast<int>(kMaxDownsampling);

  AudioMixer& mixer;
  std::string name;
  std::vector<float> samples;  // interleaved stereo, kHistory silent frames first
  std::vector<Segment> segments;
  double currentRate = 0.0;
  // Rendering: the position of the last output frame given out.
  bool started = false;
  double last = 0.0;
  size_t lastSeg = 0;
  // Scanning: the last output frame known to be covered, and how many are covered past `last`.
  bool scanStarted = false;
  double scanLast = 0.0;
  size_t scanSeg = 0;
  size_t ready = 0;
};

void AudioMixer::Channel::Push(const int16_t* stereoFrames, size_t frames, double rateHz) {
  if (stereoFrames == nullptr || frames == 0) return;
  if (!(rateHz >= kMinRateHz)) rateHz = kMinRateHz;  // also NaN
  rateHz = std::min(rateHz, kMaxRateHz);
  std::lock_guard<std::mutex> lock(mixer.shared_->mutex);
  if (samples.empty()) samples.assign(static_cast<size_t>(kHistory) * 2, 0.0F);
  if (segments.empty() || rateHz != currentRate) {
    const double ratio = rateHz / mixer.outputRate_;
    auto& cache = mixer.shared_->kernels;
    const double squeeze = std::clamp(ratio, 1.0, kMaxDownsampling);
    auto found = cache.find(squeeze);
    if (found == cache.end()) found = cache.emplace(squeeze, MakeKernel(ratio)).first;
    const double start = segments.empty() ? 0.0 : end();
    if (!segments.empty() && segments.back().start == start) segments.pop_back();
    segments.push_back({start, ratio, found->second});
    currentRate = rateHz;
  }
  samples.reserve(samples.size() + frames * 2);
  for (size_t i = 0; i < frames * 2; ++i) samples.push_back(static_cast<float>(stereoFrames[i]));
  Scan();
  mixer.DropBeyondLimitLocked();
}

AudioMixer::AudioMixer(uint32_t outputRateHz)
    : outputRate_(std::clamp<uint32_t>(outputRateHz, 1000, 1'000'000)),
      shared_(std::make_unique<Shared>()) {}
AudioMixer::~AudioMixer() = default;

AudioInput* AudioMixer::AddInput(std::string name) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  channels_.push_back(std::make_unique<Channel>(*this, std::move(name)));
  return channels_.back().get();
}

size_t AudioMixer::AvailableLocked() const {
  if (channels_.empty()) return 0;
  size_t frames = SIZE_MAX;
  for (const auto& c : channels_) frames = std::min(frames, c->ready);
  return frames;
}

size_t AudioMixer::Available() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return AvailableLocked();
}

size_t AudioMixer::Pull(int16_t* stereoFrames, size_t frames) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  const size_t count = std::min(frames, AvailableLocked());
  for (size_t i = 0; i < count; ++i) {
    float mixed[2] = {0.0F, 0.0F};
    for (auto& c : channels_) c->RenderNext(mixed);
    for (int side = 0; side < 2; ++side) {
      const float v = std::round(std::clamp(mixed[side], -32768.0F, 32767.0F));
      stereoFrames[2 * i + side] = static_cast<int16_t>(v);
    }
  }
  for (auto& c : channels_) c->Compact();
  return count;
}

void AudioMixer::DropBeyondLimitLocked() {
  const auto limit = static_cast<size_t>(kMaxBufferedSeconds * outputRate_);
  const size_t available = AvailableLocked();
  if (available <= limit) return;
  const size_t drop = available - limit / 2;
  for (auto& c : channels_) {
    for (size_t i = 0; i < drop; ++i) c->SkipNext();
    c->Compact();
  }
}

}  // namespace platform
