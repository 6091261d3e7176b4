// A headless machine whose keyboard is fed from a script: each time the program polls and finds
// no key, the next key of the script is pressed. When the script is used up and the program
// still waits, the run is stopped with ScriptExhausted, so a test never hangs.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/machine.h"

struct ScriptExhausted {};

// A probe runs instead of a key press, at the moment the program next polls in vain.
using ScriptProbe = std::function<void(platform::Machine&)>;
using ScriptStep = std::variant<char, platform::Key, ScriptProbe>;

class ScriptedBackend : public platform::Backend {
 public:
  explicit ScriptedBackend(std::deque<ScriptStep> steps) : steps_(std::move(steps)) {}

  void Idle(platform::Machine& machine) override {
    platform::Backend::Idle(machine);
    if (machine.keyboard().KeyWaiting()) return;
    if (steps_.empty()) {
      if (++idleAfterEnd_ > kIdleLimit) throw ScriptExhausted{};
      return;
    }
    const ScriptStep step = steps_.front();
    steps_.pop_front();
    if (const char* c = std::get_if<char>(&step))
      machine.keyboard().TypeChar(static_cast<char32_t>(*c));
    else if (const platform::Key* key = std::get_if<platform::Key>(&step))
      machine.keyboard().Press(*key);
    else
      std::get<ScriptProbe>(step)(machine);
  }

  size_t stepsLeft() const { return steps_.size(); }

 private:
  static constexpr int kIdleLimit = 200000;
  std::deque<ScriptStep> steps_;
  int idleAfterEnd_ = 0;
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
