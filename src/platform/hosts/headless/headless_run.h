// A headless run for the host tools: the machine, key script and frame limit that
// `quillbox --headless` gives, and a watcher that sees the picture at every retrace start and may
// end the run there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/hosts/headless/key_script.h"
#include "platform/hosts/host.h"
#include "platform/machine/machine_config.h"
#include "platform/support/frame_renderer.h"

namespace platform {

// The display at one retrace start, as the monitor shows it then (MonitorColours and WritePng in
// frame_renderer.h turn it into the picture that a shot writes).
struct FrameView {
  uint64_t frame = 0;
  bool scriptDone = false;  // every command of the key script has run, in this frame or before
  bool graphics = false;    // mode 100h; in text mode video holds no picture
  const uint8_t* video = nullptr;  // VideoMemory; the picture is its first 256,000 bytes
  const std::array<uint8_t, 768>* dac = nullptr;  // six-bit red, green, blue per colour
};

struct HeadlessWatch {
  // At every retrace start, after the key script's commands of that frame. Returning false ends
  // the run there: the exit chain still runs and the exit code is 0.
  std::function<bool(const FrameView&)> onFrame;
  // The --audio-out file then covers only the frames from the one in which the script is done to
  // the one at which onFrame ended the run.
  bool audioFromScriptEnd = false;
  // The mixed output as it is made (44,100 Hz stereo frames, left and right interleaved): what
  // --audio-out would write, whether or not a file is written too.
  std::function<void(const int16_t* frames, size_t count)> onAudio;
  // Console lines are echoed to stdout, as `quillbox --headless` does.
  bool echoConsole = true;
  // Names the run in messages on stderr.
  std::string name = "quillbox";
  // Names the --audio-out file in messages, when the run writes it for another (a tool that puts
  // it in place itself); empty: its own name.
  std::string audioOutName;
};

// Runs program headless on a machine built from config (headless is implied), with the key
// script and the watch. Exit codes as for RunHost: the program's, 2 for a script command that
// failed or an audio file that cannot be made, 3 when config.maxFrames ended the run, 1 when a
// recording's writing failed (a full disk: it is said on stderr and no file is left).
int RunHeadless(const MachineConfig& config, std::vector<ScriptCommand> script,
                const HeadlessWatch& watch, ProgramMain program);

}  // namespace platform
