// The headless backend: one thread, virtual time. Every port access moves the clock on by one
// input tick and every idle pass by a little more, so each polling loop of the program ends the
// same way on every run. At every retrace start the key script takes its next commands, the mixed
// audio goes to the WAV file and the frame limit is checked.
//
// A run whose script is used up goes on until the program ends by itself; give --max-frames to
// bound it (tests always do).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/wav_writer.h"
#include "platform/hosts/headless/headless_run.h"
#include "platform/hosts/headless/key_script.h"
#include "platform/hosts/headless/script_player.h"
#include "platform/machine/backend.h"

namespace platform {

// Thrown from the program's polls when --max-frames frames have passed.
struct FrameLimitReached {
  uint64_t frames = 0;
};
// Thrown when a script command cannot be carried out (a shot that cannot be written).
struct ScriptFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Thrown from the program's polls when the audio file can take no more (a full disk).
struct AudioOutFailed {};
// Thrown from the program's polls when the watcher has ended the run.
struct WatchEnded {
  uint64_t frame = 0;
};

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(std::vector<ScriptCommand> script, std::optional<uint64_t> maxFrames);
  // Opens the --audio-out file; false when it cannot, with audioOutError() saying why.
  bool OpenAudioOut(const std::string& path);
  const std::string& audioOutError() const { return wav_.error(); }
  // A host tool's watcher (headless_run.h).
  void Watch(HeadlessWatch watch);

  void OnFrame(Machine& machine, uint64_t frame) override;
  void OnConsoleLine(const char* text, size_t length) override;

  // The program has ended: the script and the frame limit stop; the exit chain gets a grace
  // period of frames before the run is cut off.
  void Stop(uint64_t frame);
  // Writes the audio still due (silence where no device made any) and puts the file in place;
  // false when a write failed (audioOutError() says why; no file is left then).
  bool Finish(Machine& machine);

  uint64_t framesSeen() const { return framesSeen_; }

 private:
  void PumpAudio(Machine& machine, bool final);
  void WatchFrame(Machine& machine, uint64_t frame);
  uint64_t AudioDue(const Machine& machine) const;
  void WriteAudio(const int16_t* frames, size_t count);
  ScriptPlayer script_;
  std::optional<uint64_t> maxFrames_;
  std::optional<uint64_t> stopLimit_;
  uint64_t framesSeen_ = 0;
  HeadlessWatch watch_;
  bool scriptDone_ = false;
  WavWriter wav_;
  // Positions in the output stream, in 44,100 Hz frames: what has been taken from the mixer and
  // the part of it that goes into the file.
  uint64_t audioFramesTaken_ = 0;
  uint64_t audioFirstFrame_ = 0;
  uint64_t audioEndFrame_ = UINT64_MAX;
};

}  // namespace platform
