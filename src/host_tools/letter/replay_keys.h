// The keys a reader presses to reach a letter's replay in the program: the sound question, the
// start key, optionally "Change Charset" and a font, then "Read a letter" and the first file of
// the drive. Each key waits until the program has taken the one before, so every screen sees its
// key on its first frame however long the one before took to come up, and the replay starts in
// the frame in which the script is done.
#pragma once

#include <optional>
#include <string>

#include "platform/machine/machine_config.h"

namespace host_tools {

enum class ReplaySound { kNone, kSoundBlaster, kUltraSound };

// A headless key script (see the platform's key_script.h).
std::string ReplayKeyScript(ReplaySound sound, std::optional<int> font);

// The machine of a replay with drive C: at driveC: the same star field for the same letter, run
// after run, and only the card that plays fitted (the picture is the same without the other).
platform::MachineConfig ReplayMachineConfig(ReplaySound sound, const std::string& driveC);

}  // namespace host_tools
