// A letter's replay in the program itself, on a headless machine in virtual time: the program
// starts on a drive of its own (replay_drive.h), the reader's keys (replay_keys.h) take it to
// "Read a letter" and the letter, and a watcher is shown every frame of the replay.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host_tools/letter/replay_keys.h"
#include "platform/hosts/headless/headless_run.h"

namespace host_tools {

struct ReplayPlan {
  std::filesystem::path letter;
  std::optional<int> font;  // chosen in Change Charset first; the program's default otherwise
  ReplaySound sound = ReplaySound::kNone;
  std::filesystem::path song;  // with sound: the song (the default song when empty)
  std::string audioOut;        // with sound: the WAV file of the replay's music
  std::string audioOutName;    // how messages name it
  bool codeFont = false;       // every font of the data file is the code font (page_text.h)
  // With sound: the music as it is made, from the replay's first frame (as audioOut has it).
  std::function<void(const int16_t* frames, size_t count)> onAudio;
  // Frames the run goes on after the replay's last one, for the music that follows it.
  uint64_t framesAfter = 0;
};

class ReplayWatcher {
 public:
  virtual ~ReplayWatcher() = default;
  // Frame index (1 to frames) of the replay, five for each key; the last one is the page as it
  // stands when the replay ends. A letter without keys has one frame: the end message already
  // stands on it.
  virtual void OnReplayFrame(const platform::FrameView& view, uint64_t index, uint64_t frames) = 0;
};

// While one lives, Ctrl+C (SIGINT) and SIGTERM only ask the export to stop: a replay ends at its
// next frame and the temporary files go with their owners.
class StopRequests {
 public:
  StopRequests();
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;
  static bool requested();

 private:
  void (*previousInt_)(int);
  void (*previousTerm_)(int);
};

// The frames a replay of a letter of this many bytes shows.
uint64_t ReplayFrames(uint64_t letterBytes);
// The frame (1 to frames) that stands at seconds from the replay's start, frame 1 standing from
// 0; the last one from its start on.
uint64_t FrameAt(double seconds, uint64_t frames);

// The exit code of an export stopped by a request, as a shell gives it for Ctrl+C.
constexpr int kStopped = 130;

// Runs the replay. Returns 0, 1 when it could not be set up or did not run to its end (said on
// stderr), or kStopped.
int RunReplay(const ReplayPlan& plan, ReplayWatcher& watcher);

}  // namespace host_tools
