// The machine's audio output: every sound device pushes its own stream at its own rate; the mixer
// resamples each to the host rate and sums them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One device's stream into the machine's output. Frames are contiguous in machine time: a device
// pushes exactly the frames its hardware produced, silence included, as its time advances.
class AudioInput {
 public:
  virtual ~AudioInput() = default;
  // Appends interleaved stereo frames (left, right) produced at rateHz; the rate may change
  // from one push to the next.
  virtual void Push(const int16_t* stereoFrames, size_t frames, double rateHz) = 0;
  // False when nobody will hear what is pushed (a stage in front may then skip its own work).
  virtual bool heard() const { return true; }
  // The device's output has just jumped to its resting level (a reset): an input that smooths
  // such steps starts anew from here. Call it after pushing the frames before the jump.
  virtual void Restart() {}
};

// How an input's frames enter the mix: as they are, or through a line output's coupling
// capacitor that also smooths the steps of a card's resting level (ac_coupling.h).
enum class InputCoupling { kDirect, kAcCoupled };

constexpr double kMinVolumeDb = -60.0;
constexpr double kMaxVolumeDb = 24.0;

class AudioMixer {
 public:
  explicit AudioMixer(uint32_t outputRateHz);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  uint32_t outputRate() const { return outputRate_; }
  // The mixer owns the input; the pointer stays valid for the mixer's life. gainDb is applied
  // where the input's frames enter the mix.
  AudioInput* AddInput(std::string name, double gainDb = 0.0,
                       InputCoupling coupling = InputCoupling::kDirect);
  // The mix's master volume in dB (bounded to kMinVolumeDb .. kMaxVolumeDb), applied before the
  // output limiter; may be changed while the machine runs (the window's keys).
  void SetMasterVolume(double db);
  double masterVolume() const;
  // 0 plays both sides as their mean (mono), 1 as the cards give them; bounded to 0 .. 1.
  void SetStereoWidth(double share);
  // With false, nobody takes the output (a headless run without an audio file, a raw render):
  // pushes are dropped at once and nothing is resampled. Set it before the machine runs.
  void SetListening(bool listening);
  // Output frames that every input has covered so far.
  size_t Available() const;
  // Takes up to frames frames of mixed interleaved stereo; returns how many it gave.
  size_t Pull(int16_t* stereoFrames, size_t frames);
  // Push, Available and Pull may be called from different threads (the window's audio callback).

 private:
  struct Channel;
  struct Shared;  // the lock and the resampling filters
  size_t AvailableLocked() const;
  size_t BufferLimitFrames() const;
  void DropBeyondLimitLocked();
  uint32_t outputRate_;
  std::vector<std::unique_ptr<Channel>> channels_;
  std::unique_ptr<Shared> shared_;
};

}  // namespace platform
