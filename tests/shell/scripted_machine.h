// A headless machine whose keyboard is fed from a script: at an idle pass (an empty key poll or a
// busy-wait) with no key waiting, the next key of the script is pressed. When the script is used
// up or a probe is never satisfied and the program still waits, the run is stopped with
// ScriptExhausted, so a test never hangs.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/devices/keyboard.h"
#include "platform/devices/keys.h"
#include "platform/machine/backend.h"
#include "platform/machine/machine.h"

struct ScriptExhausted {};

// A probe runs at every idle pass (an empty key poll, a busy-wait) until it returns true; only
// then does the script go on.
using ScriptProbe = std::function<bool(platform::Machine&)>;
using ScriptStep = std::variant<char, platform::Key, ScriptProbe>;

class ScriptedBackend : public platform::Backend {
 public:
  explicit ScriptedBackend(std::deque<ScriptStep> steps) : steps_(std::move(steps)) {}

  void Idle(platform::Machine& machine) override {
    platform::Backend::Idle(machine);
    if (++idlesThisStep_ > kIdleLimit) throw ScriptExhausted{};
    if (steps_.empty()) return;
    if (const ScriptProbe* probe = std::get_if<ScriptProbe>(&steps_.front())) {
      if ((*probe)(machine)) NextStep();
      return;
    }
    if (machine.keyboard().KeyWaiting()) return;
    if (const char* c = std::get_if<char>(&steps_.front()))
      machine.keyboard().TypeChar(static_cast<char32_t>(*c));
    else
      machine.keyboard().Press(std::get<platform::Key>(steps_.front()));
    NextStep();
  }

  size_t stepsLeft() const { return steps_.size(); }

 private:
  void NextStep() {
    steps_.pop_front();
    idlesThisStep_ = 0;
  }
  // Idle passes one step may take (a probe waiting, the program waiting after the script's end)
  // before the run is given up.
  static constexpr int kIdleLimit = 200000;
  std::deque<ScriptStep> steps_;
  int idlesThisStep_ = 0;
};

inline platform::MachineConfig QuietHeadless() {
  platform::MachineConfig config;
  config.headless = true;
  config.sbModel = platform::SbModel::kNone;
  config.gusModel = platform::GusModel::kNone;
  return config;
}

// A machine made current, with the script installed.
class ScriptedMachine {
 public:
  ScriptedMachine(std::deque<ScriptStep> steps, platform::MachineConfig config = QuietHeadless())
      : machine_(std::move(config)), scope_(machine_) {
    auto backend = std::make_unique<ScriptedBackend>(std::move(steps));
    backend_ = backend.get();
    machine_.SetBackend(std::move(backend));
  }
  platform::Machine& machine() { return machine_; }
  ScriptedBackend& backend() { return *backend_; }
  std::string transcript() const { return machine_.consoleTranscript(); }

 private:
  platform::Machine machine_;
  platform::MachineScope scope_;
  ScriptedBackend* backend_ = nullptr;
};
