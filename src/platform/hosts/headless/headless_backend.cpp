// The headless backend: the key script, the frame limit, console lines and the audio file.
#include "platform/hosts/headless/headless_backend.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/devices/dac.h"
#include "platform/devices/video.h"
#include "platform/machine/machine.h"
#include "platform/support/frame_renderer.h"

namespace platform {

namespace {
// Frames the exit chain may take after the program was stopped before the run is cut off.
constexpr uint64_t kExitGraceFrames = 700;

bool WriteDump(const char* path, Machine& machine) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const auto& memory = machine.video().memory();
  const auto& dac = machine.dac().table();
  bool ok = std::fwrite(memory.data(), 1, memory.size(), f) == memory.size();
  ok = std::fwrite(dac.data(), 1, dac.size(), f) == dac.size() && ok;
  return std::fclose(f) == 0 && ok;
}

// The script's shots and dumps, written at their frame.
void RunFileCommand(const ScriptCommand& cmd, Machine& machine, uint64_t frame) {
  bool written = false;
  if (cmd.kind == ScriptCommand::Kind::kShot) {
    std::vector<uint32_t> pixels(kFramePixels);
    RenderFrame(machine.video(), machine.dac(), frame, pixels.data());
    written = WritePng(cmd.path.c_str(), pixels.data(), kScreenWidth, kScreenHeight);
  } else {
    written = WriteDump(cmd.path.c_str(), machine);
  }
  if (!written)
    throw ScriptFailure("line " + std::to_string(cmd.line) + ": cannot write " + cmd.path);
}
}  // namespace

HeadlessBackend::HeadlessBackend(std::vector<ScriptCommand> script,
                                 std::optional<uint64_t> maxFrames)
    : script_(std::move(script), RunFileCommand), maxFrames_(maxFrames) {}

bool HeadlessBackend::OpenAudioOut(const std::string& path) {
  return wav_.Open(path, 44100, 2, 16);
}

void HeadlessBackend::Watch(HeadlessWatch watch) {
  watch_ = std::move(watch);
  // The file's start is known only once the script is done; nothing before it is written.
  if (watch_.audioFromScriptEnd) audioFirstFrame_ = UINT64_MAX;
}

void HeadlessBackend::OnFrame(Machine& machine, uint64_t frame) {
  framesSeen_ = frame + 1;
  PumpAudio(machine, false);
  if (stopLimit_) {
    if (frame >= *stopLimit_) throw FrameLimitReached{frame};
    return;
  }
  if (maxFrames_ && frame >= *maxFrames_) throw FrameLimitReached{frame};
  script_.Step(machine, frame);
  WatchFrame(machine, frame);
}

void HeadlessBackend::WatchFrame(Machine& machine, uint64_t frame) {
  // A last wait is done only when its frames have passed.
  if (!scriptDone_ && script_.done(frame)) {
    scriptDone_ = true;
    if (watch_.audioFromScriptEnd) audioFirstFrame_ = AudioDue(machine);
  }
  if (!watch_.onFrame) return;
  FrameView view;
  view.frame = frame;
  view.scriptDone = scriptDone_;
  view.graphics = machine.video().mode() == VideoMode::kGraphics;
  view.video = machine.video().memory().data();
  view.dac = &machine.dac().table();
  if (watch_.onFrame(view)) return;
  if (watch_.audioFromScriptEnd) audioEndFrame_ = AudioDue(machine);
  throw WatchEnded{frame};
}

void HeadlessBackend::OnConsoleLine(const char* text, size_t length) {
  if (!watch_.echoConsole) return;
  std::fwrite(text, 1, length, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void HeadlessBackend::Stop(uint64_t frame) {
  if (!stopLimit_) stopLimit_ = frame + kExitGraceFrames;
}

uint64_t HeadlessBackend::AudioDue(const Machine& machine) const {
  // Frames of 44,100 Hz output that the virtual time so far has produced.
  return machine.Now() * 44100 / kPitHz;
}

void HeadlessBackend::WriteAudio(const int16_t* frames, size_t count) {
  // Only the part of [taken, taken + count) inside the file's window is written.
  const uint64_t first = std::max(audioFramesTaken_, audioFirstFrame_);
  const uint64_t end = std::min(audioFramesTaken_ + count, audioEndFrame_);
  if (first < end && wav_.isOpen())
    wav_.Write(frames + (first - audioFramesTaken_) * 2, (end - first) * 2 * sizeof(int16_t));
  if (first < end && watch_.onAudio)
    watch_.onAudio(frames + (first - audioFramesTaken_) * 2, static_cast<size_t>(end - first));
  audioFramesTaken_ += count;
}

void HeadlessBackend::PumpAudio(Machine& machine, bool final) {
  // Nobody listens: the mixer was told so and holds nothing.
  if (!wav_.isOpen() && !watch_.onAudio) return;
  const uint64_t due = AudioDue(machine);
  if (due <= audioFramesTaken_) return;
  std::vector<int16_t> buffer;
  AudioMixer& mixer = machine.audio();
  size_t want = static_cast<size_t>(due - audioFramesTaken_);
  want = std::min(want, mixer.Available());
  if (want > 0) {
    buffer.resize(want * 2);
    const size_t got = mixer.Pull(buffer.data(), want);
    WriteAudio(buffer.data(), got);
  }
  if (final && due > audioFramesTaken_) {
    // No device covered the rest: the machine was silent.
    buffer.assign(static_cast<size_t>(due - audioFramesTaken_) * 2, 0);
    WriteAudio(buffer.data(), buffer.size() / 2);
  }
  // The run ends at once: what it would still record is lost anyway.
  if (!final && wav_.failed()) throw AudioOutFailed{};
}

bool HeadlessBackend::Finish(Machine& machine) {
  if (!wav_.failed()) PumpAudio(machine, true);
  return wav_.Close();
}

}  // namespace platform
