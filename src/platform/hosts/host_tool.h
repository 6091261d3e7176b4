// What a host tool needs of the platform to call the program's parts itself on an emulated PC in
// virtual time: a headless machine, current while the object lives, with its mixed output and
// its drive C:. Host tools include this, machine_config.h, recordings.h, wav_writer.h and pc.h,
// and nothing else of the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/machine/machine_config.h"

namespace platform {

class Machine;
class MachineScope;
class Recordings;

class ToolMachine {
 public:
  // A headless machine built from config; pc.h calls reach it until it is destroyed.
  explicit ToolMachine(MachineConfig config);
  ~ToolMachine();
  ToolMachine(const ToolMachine&) = delete;
  ToolMachine& operator=(const ToolMachine&) = delete;

  // The mix: its rate, whether it is made at all (a tool that keeps only the cards' own streams
  // says no, and no time goes into it), and up to maxFrames stereo frames of it, returning how
  // many there were.
  uint32_t mixRate() const;
  void SetMixWanted(bool wanted);
  size_t PullMix(int16_t* stereoFrames, size_t maxFrames);

  // The host file a DOS path on drive C: leads to.
  std::filesystem::path HostPath(std::string_view dosPath) const;

  // Writes out what the cards still hold: to their own recordings (MachineConfig::sbOut,
  // gusOut) and to the mix.
  void FlushCardRecordings();

  // Puts the cards' own recordings in place; false when writing one failed (each is named on
  // stderr after name, and no file is left). DiscardRecordings leaves none at all.
  bool EndRecordings(const char* name);
  void DiscardRecordings();

  // The program's exit chain, as it runs at the program's end.
  void RunExitChain();

 private:
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Recordings> recordings_;  // the cards' own streams, as the config asks
  std::unique_ptr<MachineScope> scope_;
};

}  // namespace platform
