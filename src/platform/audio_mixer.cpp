// Placeholder: silence until the resampling mixer lands.
#include "platform/audio_mixer.h"

namespace platform {

namespace {
class NullInput : public AudioInput {
 public:
  void Push(const int16_t*, size_t, double) override {}
};
}  // namespace

struct AudioMixer::Channel {
  NullInput input;
};

AudioMixer::AudioMixer(uint32_t outputRateHz) : outputRate_(outputRateHz) {}
AudioMixer::~AudioMixer() = default;

AudioInput* AudioMixer::AddInput(std::string) {
  channels_.push_back(std::make_unique<Channel>());
  return &channels_.back()->input;
}

size_t AudioMixer::Available() const { return 0; }
size_t AudioMixer::Pull(int16_t*, size_t) { return 0; }

}  // namespace platform
