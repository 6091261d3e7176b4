// The machine's mixer: each input's frames are resampled to the output rate by a polyphase
// Kaiser-windowed sinc low-pass (polyphase_filter.h) and summed.
//
// Time model: every input starts at machine time 0 and its frames are contiguous, so output frame
// k of every input stands for the same instant. An input's position (32.32 fixed point, in its own
// frames) advances by inputRate / outputRate per output frame; where the rate changes inside the
// buffer the step changes at that frame exactly, so the time line (and a tone's phase) goes on
// without a jump. The filter reaches halfTaps input frames ahead; that is the mixer's whole
// latency (about 1 ms at 22 kHz).
//
// Cost: an input keeps only the frames a later output frame can reach; the frames after its last
// sound are known to be silent and are not filtered; an input at the output's own rate is copied.
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/audio/ac_coupling.h"
#include "platform/audio/output_limiter.h"
#include "platform/audio/polyphase_filter.h"

namespace platform {

namespace {

constexpr uint64_t kOne = uint64_t{1} << 32;  // one frame in 32.32 fixed point
// Rates outside this range are taken as its nearest bound.
constexpr double kMinRateHz = 1000.0;
constexpr double kMaxRateHz = 1'000'000.0;
// When nobody pulls, the oldest mixed output past this much is dropped, so memory stays bounded.
constexpr double kMaxBufferedSeconds = 10.0;
// Frames before an input's position that the widest filter can reach, and so its silent start.
constexpr uint64_t kHistory = uint64_t{kFilterDownHalfTaps} * kFilterMaxSqueeze;
// Consumed frames are dropped from an input's buffers once there are this many and they are at
// least half of what it holds, so every frame is moved at most about once.
constexpr uint64_t kCompactFrames = 8192;

}  // namespace

struct AudioMixer::Shared {
  explicit Shared(uint32_t rate) : limiter(rate) {}
  mutable std::mutex mutex;
  std::atomic<bool> listening{true};
  double volumeDb = 0.0;
  float volume = 1.0F;
  float width = 1.0F;
  OutputLimiter limiter;
  // By squeeze (1 for every upsampled input).
  std::map<double, std::shared_ptr<const PolyphaseFilter>> filters;
  // The mix as interleaved left and right; all zeros between pulls (ToSamples clears what it
  // takes), so a pull need not clear it first.
  std::vector<float> mix;
};

// One input: its frames as floats, the rate of each stretch of them, and where output stands.
struct AudioMixer::Channel : AudioInput {
  struct Segment {
    uint64_t start = 0;  // first frame of the stretch, in buffer frames
    uint64_t step = kOne;
    std::shared_ptr<const PolyphaseFilter> filter;
  };

  Channel(AudioMixer& owner, std::string channelName, float inputGain, InputCoupling coupling)
      : mixer(owner),
        name(std::move(channelName)),
        gain(inputGain),
        left(kHistory, 0.0F),
        right(kHistory, 0.0F) {
    if (coupling == InputCoupling::kAcCoupled) acCoupling = std::make_unique<AcCoupling>();
  }

  void Push(const int16_t* stereoFrames, size_t frames, double rateHz) override;
  bool heard() const override { return mixer.shared_->listening.load(std::memory_order_relaxed); }
  void Restart() override {
    if (!acCoupling) return;
    std::lock_guard<std::mutex> lock(mixer.shared_->mutex);
    acCoupling->Restart();
  }

  uint64_t end() const { return left.size(); }

  // One output frame on from p in segment s: the time of one output frame is spent at the rate
  // of each stretch it passes through.
  void StepOnce(uint64_t& p, size_t& s) const {
    uint64_t next = p + segments[s].step;
    while (s + 1 < segments.size() && next >= segments[s + 1].start * kOne) {
      const uint64_t boundary = segments[s + 1].start * kOne;
      const double over = static_cast<double>(next - boundary) /
                          static_cast<double>(segments[s].step) *
                          static_cast<double>(segments[s + 1].step);
      next = boundary + static_cast<uint64_t>(over);
      ++s;
    }
    p = next;
  }

  // Output frames from p in segment s that stay in that segment (at least one).
  uint64_t FramesInSegment(uint64_t p, size_t s) const {
    if (s + 1 >= segments.size()) return UINT64_MAX;
    const uint64_t boundary = segments[s + 1].start * kOne;
    return (boundary - p - 1) / segments[s].step + 1;
  }

  // n output frames on from p in segment s.
  void StepMany(uint64_t& p, size_t& s, uint64_t n) const {
    while (n > 0) {
      const uint64_t run = std::min(n, FramesInSegment(p, s));
      p += (run - 1) * segments[s].step;
      StepOnce(p, s);
      n -= run;
    }
  }

  // Output frames from the position whose filter window lies inside the held frames.
  size_t Covered() const {
    if (segments.empty()) return 0;
    uint64_t p = pos;
    size_t s = seg;
    size_t count = 0;
    for (;;) {
      const auto half = static_cast<uint64_t>(segments[s].filter->halfTaps);
      if (end() <= half) return count;
      const uint64_t limit = (end() - half) * kOne;  // positions below it are covered
      if (p >= limit) return count;
      const uint64_t inSegment = FramesInSegment(p, s);
      const uint64_t upToLimit = (limit - p - 1) / segments[s].step + 1;
      if (upToLimit <= inSegment) return count + upToLimit;
      count += inSegment;
      p += (inSegment - 1) * segments[s].step;
      StepOnce(p, s);
    }
  }

  // Adds the next count output frames into mix (interleaved stereo).
  void Render(size_t count, float* mix) {
    size_t k = 0;
    while (k < count) {
      const Segment& s = segments[seg];
      const PolyphaseFilter& filter = *s.filter;
      const auto back = static_cast<uint64_t>(filter.halfTaps - 1);
      // Frames whose window starts at or after the input's last sound are silent.
      const uint64_t silentPos = (silentFrom + back) * kOne;
      if (pos >= silentPos) {
        StepMany(pos, seg, count - k);
        return;
      }
      const uint64_t run = std::min({static_cast<uint64_t>(count - k), FramesInSegment(pos, seg),
                                     (silentPos - pos - 1) / s.step + 1});
      if (s.step == kOne && (pos & (kOne - 1)) == 0) {
        // At the output's own rate, on a frame: the filter would give the frames themselves.
        const size_t at = pos >> 32;
        float* out = mix + 2 * k;
        for (size_t i = 0; i < run; ++i) {
          out[2 * i] += left[at + i];
          out[2 * i + 1] += right[at + i];
        }
      } else {
        FilterRun(filter, left.data(), right.data(), pos, s.step, run, mix + 2 * k);
      }
      pos += (run - 1) * s.step;
      StepOnce(pos, seg);
      k += run;
    }
  }

  // Drops the frames no later output frame can reach and moves every position with them.
  void Compact() {
    const uint64_t frame = pos >> 32;
    if (frame < kHistory + kCompactFrames) return;
    const uint64_t drop = frame - kHistory;
    if (drop < end() / 2) return;
    left.erase(left.begin(), left.begin() + static_cast<ptrdiff_t>(drop));
    right.erase(right.begin(), right.begin() + static_cast<ptrdiff_t>(drop));
    pos -= drop * kOne;
    silentFrom = silentFrom > drop ? silentFrom - drop : 0;
    // Stretches before the position's own are no longer needed.
    segments.erase(segments.begin(), segments.begin() + static_cast<ptrdiff_t>(seg));
    seg = 0;
    for (Segment& s : segments) s.start = s.start > drop ? s.start - drop : 0;
  }

  AudioMixer& mixer;
  std::string name;
  float gain;
  std::unique_ptr<AcCoupling> acCoupling;  // null: the frames enter as they are
  std::vector<float> left;  // one float per frame and side; kHistory silent frames first
  std::vector<float> right;
  std::vector<Segment> segments;
  double currentRate = 0.0;
  uint64_t pos = kHistory * kOne;  // of the next output frame: the first sits on the first frame
  size_t seg = 0;
  // Every held frame from here on is silent.
  uint64_t silentFrom = 0;
};

void AudioMixer::Channel::Push(const int16_t* stereoFrames, size_t frames, double rateHz) {
  if (stereoFrames == nullptr || frames == 0 || !heard()) return;
  if (!(rateHz >= kMinRateHz)) rateHz = kMinRateHz;  // also NaN
  rateHz = std::min(rateHz, kMaxRateHz);
  std::lock_guard<std::mutex> lock(mixer.shared_->mutex);
  if (segments.empty() || rateHz != currentRate) {
    const double ratio = rateHz / mixer.outputRate_;
    const double squeeze = FilterSqueeze(ratio);
    auto& cache = mixer.shared_->filters;
    auto found = cache.find(squeeze);
    if (found == cache.end()) found = cache.emplace(squeeze, MakePolyphaseFilter(squeeze)).first;
    const uint64_t start = end();
    if (!segments.empty() && segments.back().start == start) segments.pop_back();
    const auto step = static_cast<uint64_t>(std::llround(ratio * static_cast<double>(kOne)));
    segments.push_back({start, step, found->second});
    seg = std::min(seg, segments.size() - 1);
    currentRate = rateHz;
  }
  const size_t at = left.size();
  left.resize(at + frames);
  right.resize(at + frames);
  float* l = left.data() + at;
  float* r = right.data() + at;
  if (acCoupling) {
    acCoupling->Process(stereoFrames, frames, rateHz, gain, l, r);
  } else {
    for (size_t i = 0; i < frames; ++i) {
      l[i] = static_cast<float>(stereoFrames[2 * i]) * gain;
      r[i] = static_cast<float>(stereoFrames[2 * i + 1]) * gain;
    }
  }
  size_t last = frames;
  while (last > 0 && l[last - 1] == 0.0F && r[last - 1] == 0.0F) --last;
  if (last > 0) silentFrom = at + last;
  // What every input has covered is at most what this one has: most pushes stop at that.
  if (Covered() > mixer.BufferLimitFrames()) mixer.DropBeyondLimitLocked();
}

AudioMixer::AudioMixer(uint32_t outputRateHz)
    : outputRate_(std::clamp<uint32_t>(outputRateHz, 1000, 1'000'000)),
      shared_(std::make_unique<Shared>(outputRate_)) {}
AudioMixer::~AudioMixer() = default;

namespace {
// The mix as samples, rounded half away from zero and saturated, and the mix cleared for the next
// pull in the same pass; the pointers do not overlap, so the loop vectorises.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(QUILLBOX_NO_TARGET_CLONES)
// AVX2's blends and packs make the clamp cheap; the values are the same.
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void ToSamples(float* __restrict mix, int16_t* __restrict samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const float v = std::clamp(mix[i], -32768.0F, 32767.0F);
    samples[i] = static_cast<int16_t>(v + (v < 0.0F ? -0.5F : 0.5F));
    mix[i] = 0.0F;
  }
}

// An input's gain may go past the master volume's bounds by a card's own level.
constexpr double kMaxInputGainDb = kMaxVolumeDb + 24.0;

float GainOfDb(double db, double highestDb = kMaxVolumeDb) {
  if (!(db == db)) db = 0.0;  // NaN
  db = std::clamp(db, kMinVolumeDb, highestDb);
  return db == 0.0 ? 1.0F : static_cast<float>(std::pow(10.0, db / 20.0));
}
}  // namespace

AudioInput* AudioMixer::AddInput(std::string name, double gainDb, InputCoupling coupling) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  channels_.push_back(std::make_unique<Channel>(*this, std::move(name),
                                                GainOfDb(gainDb, kMaxInputGainDb), coupling));
  return channels_.back().get();
}

void AudioMixer::SetMasterVolume(double db) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (!(db == db)) db = 0.0;
  shared_->volumeDb = std::clamp(db, kMinVolumeDb, kMaxVolumeDb);
  shared_->volume = GainOfDb(shared_->volumeDb);
}

double AudioMixer::masterVolume() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->volumeDb;
}

void AudioMixer::SetStereoWidth(double share) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->width = share >= 1.0 ? 1.0F : share > 0.0 ? static_cast<float>(share) : 0.0F;
}

void AudioMixer::SetListening(bool listening) {
  shared_->listening.store(listening, std::memory_order_relaxed);
}

size_t AudioMixer::AvailableLocked() const {
  if (channels_.empty()) return 0;
  size_t frames = SIZE_MAX;
  for (const auto& c : channels_) frames = std::min(frames, c->Covered());
  return frames;
}

size_t AudioMixer::Available() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return AvailableLocked();
}

size_t AudioMixer::Pull(int16_t* stereoFrames, size_t frames) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  const size_t count = std::min(frames, AvailableLocked());
  if (count == 0) return 0;
  std::vector<float>& buffer = shared_->mix;
  if (buffer.size() < 2 * count) buffer.resize(2 * count, 0.0F);
  float* mix = buffer.data();
  for (auto& c : channels_) c->Render(count, mix);
  // Width, volume and limiter; each leaves the mix untouched at its neutral setting.
  if (const float width = shared_->width; width != 1.0F) {
    for (size_t i = 0; i < count; ++i) {
      const float mid = 0.5F * (mix[2 * i] + mix[2 * i + 1]);
      const float side = 0.5F * (mix[2 * i] - mix[2 * i + 1]) * width;
      mix[2 * i] = mid + side;
      mix[2 * i + 1] = mid - side;
    }
  }
  if (const float volume = shared_->volume; volume != 1.0F) {
    for (size_t i = 0; i < 2 * count; ++i) mix[i] *= volume;
  }
  shared_->limiter.Process(mix, count);
  ToSamples(mix, stereoFrames, 2 * count);
  for (auto& c : channels_) c->Compact();
  return count;
}

size_t AudioMixer::BufferLimitFrames() const {
  return static_cast<size_t>(kMaxBufferedSeconds * outputRate_);
}

void AudioMixer::DropBeyondLimitLocked() {
  const size_t limit = BufferLimitFrames();
  const size_t available = AvailableLocked();
  if (available <= limit) return;
  const size_t drop = available - limit / 2;
  for (auto& c : channels_) {
    if (c->segments.empty()) continue;
    c->StepMany(c->pos, c->seg, drop);
    c->Compact();
  }
}

}  // namespace platform
