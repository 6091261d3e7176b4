// What every render shares, whichever player it goes through: finding the song on the host, a
// headless machine whose drive C: is the song's folder, the DOS name the song has there, and the
// playing itself in virtual time with the mix pulled into a WAV file and progress on stderr.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host_tools/render/render.h"
#include "platform/audio/wav_writer.h"
#include "platform/hosts/host_tool.h"
#include "platform/machine/machine_config.h"

namespace host_tools {

// The song's absolute host path; nullopt (said on stderr) when there is no such file, or when the
// output cannot be written as named: a file that may not be written, the song itself or a file
// the program ships.
std::optional<std::filesystem::path> FindRenderSong(const RenderOptions& options);

// A headless machine with no cards whose drive C: is the song's folder, at the options' card
// level; the player adds its card.
platform::MachineConfig RenderMachineConfig(const RenderOptions& options,
                                            const std::filesystem::path& song);

// The machine a render runs on, current while this object lives, and the WAV file of its mix.
class RenderMachine {
 public:
  RenderMachine(const RenderOptions& options, platform::MachineConfig config);
  RenderMachine(const RenderMachine&) = delete;
  RenderMachine& operator=(const RenderMachine&) = delete;

  platform::ToolMachine& machine() { return machine_; }

  // Opens the WAV file of the mix (nothing to open with --raw); false, said on stderr, if it fails.
  bool OpenOutput();

  // The DOS name under which drive C: shows the host file (its own name, or its 8.3 alias).
  std::string DosNameOf(const std::filesystem::path& host);

  // Lets the playing song run for the requested seconds of virtual time, writing the mix as it
  // comes and, on long renders, the progress.
  void Play();

  // Writes what the mixer still holds (after the player has stopped), up to the length asked for.
  void PullAudio();

  // Puts OUT in place, as long as asked for; false, said on stderr, when a write failed (no file
  // is left then).
  bool Finish();

  // A song that cannot be loaded leaves no file at OUT: a header-only or probe-only WAV would
  // pass for a render.
  void DiscardOutput();

 private:
  const RenderOptions& options_;
  platform::ToolMachine machine_;
  platform::WavWriter mixed_;
  std::vector<int16_t> frames_;
  uint64_t framesWanted_ = 0;  // of the mix: the seconds asked for
  uint64_t framesWritten_ = 0;
};

}  // namespace host_tools
