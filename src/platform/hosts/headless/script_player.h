// A key script played on a machine's keyboard, frame by frame: the commands due at each retrace
// start, as headless runs and the browser's scripted pages take them. Shots and dumps are the
// host's to carry out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/hosts/headless/key_script.h"

namespace platform {

class Machine;

class ScriptPlayer {
 public:
  // Carries out a kShot or kDump command at a frame; throws when it cannot.
  using FileCommand = std::function<void(const ScriptCommand&, Machine&, uint64_t frame)>;

  ScriptPlayer() = default;
  ScriptPlayer(std::vector<ScriptCommand> script, FileCommand files);

  // Runs the commands due at this frame, up to the next wait.
  void Step(Machine& machine, uint64_t frame);
  // Every command has run and the last wait has passed (at this frame or before).
  bool done(uint64_t frame) const { return next_ >= script_.size() && frame >= resumeFrame_; }

 private:
  std::vector<ScriptCommand> script_;
  FileCommand files_;
  size_t next_ = 0;
  size_t textPos_ = 0;
  uint64_t resumeFrame_ = 0;
};

}  // namespace platform
