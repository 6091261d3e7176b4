// Setting up the replay's drive and machine and following the replay's frames.
#include "host_tools/letter/letter_replay.h"

#include <cmath>
#include <csignal>
#include <cstdio>

#include "host_tools/letter/letter_info.h"
#include "host_tools/letter/page_text.h"
#include "host_tools/letter/progress.h"
#include "host_tools/letter/replay_drive.h"
#include "shell/shell_program.h"

namespace host_tools {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFontBytes = 4096;
constexpr uint32_t kFontSlots = 20;
// The data file's whole length, its pictures included: a shorter one would be taken as damaged.
constexpr uint32_t kDataFileBytes = 211456;
// Frames the program may take to reach the replay (song loading included) before the run is
// given up.
constexpr uint64_t kFramesToReach = 100000;

volatile std::sig_atomic_t g_stopRequested = 0;

void OnStopRequest(int) {
  g_stopRequested = 1;
}

int Failed(const std::string& why) {
  std::fprintf(stderr, "quillbox-letter: %s\n", why.c_str());
  return 1;
}

// The drive with the data file, the song and the letter; the reason when it cannot be made.
std::string FillDrive(const ReplayPlan& plan, ReplayDrive& drive) {
  std::string error;
  if (!drive.Create(error)) return error;
  const auto datafile = FindProgramFile(kDataFileName);
  if (plan.codeFont) {
    // Only the fonts matter to the page's characters; the rest of the file is kept when found.
    std::vector<uint8_t> bytes;
    if (datafile) bytes = ReadWholeFile(*datafile).value_or(std::vector<uint8_t>{});
    if (bytes.size() < kDataFileBytes) bytes.resize(kDataFileBytes);
    const std::vector<uint8_t> font = CodeFont();
    for (uint32_t slot = 0; slot < kFontSlots; ++slot)
      std::copy(font.begin(), font.end(), bytes.begin() + slot * kFontBytes);
    if (!drive.WriteIn(bytes, kDataFileName, error)) return error;
  } else {
    if (!datafile)
      return std::string("no ") + kDataFileName +
             " in the current folder, beside quillbox-letter or in its share/quillbox";
    if (!drive.CopyIn(*datafile, kDataFileName, error)) return error;
  }
  if (plan.sound != ReplaySound::kNone) {
    fs::path song = plan.song;
    if (song.empty()) {
      const auto found = FindProgramFile(kSongName);
      if (!found)
        return std::string("no ") + kSongName +
               " in the current folder, beside quillbox-letter or in its share/quillbox (give one "
               "with --song)";
      song = *found;
    }
    if (!drive.CopyIn(song, kSongName, error)) return error;
  }
  if (!drive.CopyIn(plan.letter, kDriveLetterName, error)) return error;
  return "";
}

platform::MachineConfig ReplayMachine(const ReplayPlan& plan, const ReplayDrive& drive,
                                      uint64_t frames) {
  platform::MachineConfig config = ReplayMachineConfig(plan.sound, drive.root().string());
  if (plan.sound != ReplaySound::kNone) config.audioOut = plan.audioOut;
  config.maxFrames = frames + plan.framesAfter + kFramesToReach;
  return config;
}

// Follows the run: from the frame in which the reader's keys are all taken, the replay's frames
// go to the watcher; the run ends after the last one.
class ReplayFollower {
 public:
  ReplayFollower(ReplayWatcher& watcher, uint64_t frames, uint64_t framesAfter)
      : watcher_(watcher), frames_(frames), framesAfter_(framesAfter) {}

  bool OnFrame(const platform::FrameView& view) {
    if (StopRequests::requested()) return false;
    if (!view.scriptDone) return true;
    if (!first_) {
      first_ = view.frame;
      if (!view.graphics) return false;  // still in text mode: the program went elsewhere
    }
    const uint64_t index = view.frame - *first_ + 1;
    if (index > frames_ + framesAfter_) return false;
    progress_.Update(index, frames_ + framesAfter_);
    if (index > frames_) return true;
    watcher_.OnReplayFrame(view, index, frames_);
    delivered_ = index;
    return true;
  }

  bool complete() const { return delivered_ == frames_; }

 private:
  ReplayWatcher& watcher_;
  uint64_t frames_;
  uint64_t framesAfter_;
  std::optional<uint64_t> first_;
  uint64_t delivered_ = 0;
  Progress progress_;
};

}  // namespace

StopRequests::StopRequests()
    : previousInt_(std::signal(SIGINT, OnStopRequest)),
      previousTerm_(std::signal(SIGTERM, OnStopRequest)) {
  g_stopRequested = 0;
}

StopRequests::~StopRequests() {
  std::signal(SIGINT, previousInt_);
  std::signal(SIGTERM, previousTerm_);
}

bool StopRequests::requested() {
  return g_stopRequested != 0;
}

uint64_t ReplayFrames(uint64_t letterBytes) {
  const uint64_t keys = letterBytes / 2;
  return keys == 0 ? 1 : keys * kFramesPerKey;
}

uint64_t FrameAt(double seconds, uint64_t frames) {
  // A whole number of frames' time, however it was rounded on its way here, falls on its frame.
  const double frame = std::floor(seconds * kDisplayHz + 1e-6);
  if (!(frame < static_cast<double>(frames))) return frames;
  return frame < 0 ? 1 : static_cast<uint64_t>(frame) + 1;
}

int RunReplay(const ReplayPlan& plan, ReplayWatcher& watcher) {
  std::error_code error;
  const auto bytes = fs::file_size(plan.letter, error);
  if (error) return Failed("cannot read " + plan.letter.string());
  const uint64_t frames = ReplayFrames(bytes);

  ReplayDrive drive;
  if (const std::string why = FillDrive(plan, drive); !why.empty()) return Failed(why);

  ReplayFollower follower(watcher, frames, plan.framesAfter);
  platform::HeadlessWatch watch;
  watch.onFrame = [&follower](const platform::FrameView& view) { return follower.OnFrame(view); };
  watch.audioFromScriptEnd = true;
  watch.onAudio = plan.onAudio;
  watch.echoConsole = false;
  watch.name = "quillbox-letter";
  watch.audioOutName = plan.audioOutName;
  const auto script = platform::ParseKeyScript(ReplayKeyScript(plan.sound, plan.font));
  if (!script.error.empty()) return Failed("internal error: " + script.error);

  const int code = platform::RunHeadless(ReplayMachine(plan, drive, frames), script.commands, watch,
                                         shell::QuillboxProgram);
  if (StopRequests::requested()) return kStopped;
  if (code == 1) return 1;  // a write that failed, said by the run
  if (code != 0 || !follower.complete())
    return Failed("the program did not replay the letter to its end");
  return 0;
}

}  // namespace host_tools
