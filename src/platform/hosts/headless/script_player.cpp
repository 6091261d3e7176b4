// The key script's commands on the machine's keyboard.
#include "platform/hosts/headless/script_player.h"

#include "platform/devices/keyboard.h"
#include "platform/machine/machine.h"

namespace platform {

// Runs commands in order until one needs time to pass, then picks up there in a later Step. next_
// and textPos_ hold the place in the script and resumeFrame_ the earliest frame to go on, so frame
// must not run backwards between calls.
ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> script, FileCommand files)
    : script_(std::move(script)), files_(std::move(files)) {}

void ScriptPlayer::Step(Machine& machine, uint64_t frame) {
  if (frame < resumeFrame_) return;
  Keyboard& kb = machine.keyboard();
  while (next_ < script_.size()) {
    const ScriptCommand& cmd = script_[next_];
    switch (cmd.kind) {
      case ScriptCommand::Kind::kKey:
        kb.Press(cmd.key, cmd.mods);
        break;
      case ScriptCommand::Kind::kDown:
        // Modifiers go down before the key and, in kUp, come up after it, so they are held around
        // it.
        if (cmd.mods.shift) kb.Down(Key::kLeftShift);
        if (cmd.mods.ctrl) kb.Down(Key::kLeftCtrl);
        if (cmd.mods.alt) kb.Down(Key::kLeftAlt);
        kb.Down(cmd.key);
        break;
      case ScriptCommand::Kind::kUp:
        kb.Up(cmd.key);
        if (cmd.mods.alt) kb.Up(Key::kLeftAlt);
        if (cmd.mods.ctrl) kb.Up(Key::kLeftCtrl);
        if (cmd.mods.shift) kb.Up(Key::kLeftShift);
        break;
      case ScriptCommand::Kind::kText:
        if (textPos_ < cmd.text.size()) {
          kb.TypeChar(cmd.text[textPos_++]);  // a character CP437 lacks is not delivered
          // "ab" begun at frame 10 types 'a' at 10 and 'b' at 11; the next command runs at 12.
          resumeFrame_ = frame + 1;
          if (textPos_ == cmd.text.size()) {
            textPos_ = 0;
            ++next_;
          }
          return;
        }
        break;  // empty text
      case ScriptCommand::Kind::kWaitKeys:
        // next_ stays put, so the following Step asks again.
        if (kb.KeyWaiting()) return;
        break;
      case ScriptCommand::Kind::kWait:
        // Advanced here because both ways out skip the increment below the switch.
        ++next_;
        if (cmd.frames == 0) continue;
        resumeFrame_ = frame + cmd.frames;
        return;
      case ScriptCommand::Kind::kShot:
      case ScriptCommand::Kind::kDump:
        if (files_) files_(cmd, machine, frame);
        break;
    }
    ++next_;
  }
}

}  // namespace platform
