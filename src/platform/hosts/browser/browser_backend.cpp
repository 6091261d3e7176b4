// The browser's backend: the key script, the mix and the pictures of each frame for the page.
#include "platform/hosts/browser/browser_backend.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/dac.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/video.h"
#include "platform/dos/dos.h"
#include "platform/machine/machine.h"
#include "platform/support/frame_renderer.h"

namespace platform {

namespace {
constexpr size_t kPictureBytes = kFramePixels;
}  // namespace

int PictureRing::Keep(Machine& machine) {
  const int slot = next_;
  next_ = (next_ + 1) % kSlots;
  KeptPicture& kept = slots_[slot];
  kept.graphics = machine.video().mode() == VideoMode::kGraphics;
  kept.pixels.resize(kPictureBytes);
  std::memcpy(kept.pixels.data(), machine.video().memory().data(), kPictureBytes);
  kept.dac = machine.dac().table();
  return slot;
}

void PictureRing::Render(int slot, uint8_t* rgba) const {
  if (slot < 0 || slot >= kSlots || slots_[slot].pixels.size() != kPictureBytes ||
      !slots_[slot].graphics) {
    for (size_t i = 0; i < kPictureBytes; ++i) {
      rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = 0;
      rgba[4 * i + 3] = 255;
    }
    return;
  }
  const KeptPicture& kept = slots_[slot];
  const std::array<uint32_t, 256> colours = MonitorColours(kept.dac);
  for (size_t i = 0; i < kPictureBytes; ++i) {
    const uint32_t rgb = colours[kept.pixels[i]];
    rgba[4 * i] = static_cast<uint8_t>(rgb >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(rgb >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(rgb);
    rgba[4 * i + 3] = 255;
  }
}

BrowserBackend::BrowserBackend(std::vector<ScriptCommand> script, BrowserPage& page)
    : script_(std::move(script), nullptr), page_(page) {}

void BrowserBackend::OnFrame(Machine& machine, uint64_t frame) {
  keys_.Deliver(machine.keyboard());
  script_.Step(machine, frame);
  BrowserFrame view;
  view.driveChanges = machine.dos().changes();
  view.frame = frame;
  view.scriptDone = script_.done(frame);
  view.graphics = machine.video().mode() == VideoMode::kGraphics;
  // The mix as far as this frame's time, as a headless run writes it to its file.
  AudioMixer& mixer = machine.audio();
  view.audioDue = machine.Now() * mixer.outputRate() / kPitHz;
  view.audioStart = audioTaken_;
  if (view.audioDue > audioTaken_) {
    const size_t want = std::min<size_t>(view.audioDue - audioTaken_, mixer.Available());
    audio_.resize(want * 2);
    view.audioFrames = mixer.Pull(audio_.data(), want);
    audioTaken_ += view.audioFrames;
  }
  view.audio = audio_.data();
  if (keepPictures_) view.pictureSlot = pictures_.Keep(machine);
  page_.OnFrame(view);
}

}  // namespace platform
