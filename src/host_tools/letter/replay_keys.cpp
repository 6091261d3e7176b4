// The key path to a letter's replay.
#include "host_tools/letter/replay_keys.h"

namespace host_tools {

namespace {

constexpr uint32_t kSeed = 7;

std::string Key(const std::string& name) {
  return "key " + name + "\nwait keys\n";
}

std::string Keys(const std::string& name, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += Key(name);
  return lines;
}

}  // namespace

std::string ReplayKeyScript(ReplaySound sound, std::optional<int> font) {
  const char* answer = sound == ReplaySound::kSoundBlaster ? "S"
                       : sound == ReplaySound::kUltraSound ? "G"
                                                           : "N";
  std::string script = Key(answer) + Key("Space");
  if (font) {
    // Menu entry 5 is "Change Charset"; its list starts at font 0 and Down walks it in order.
    script += Keys("Down", 4) + Key("Enter") + Keys("Down", *font) + Key("Enter");
  }
  // Back in the menu (its bar starts on the first entry again): entry 2 is "Read a letter".
  script += Key("Down") + Key("Enter") + Key("Enter");
  return script;
}

platform::MachineConfig ReplayMachineConfig(ReplaySound sound, const std::string& driveC) {
  platform::MachineConfig config;
  config.headless = true;
  config.driveC = driveC;
  config.seed = kSeed;
  config.sbModel =
      sound == ReplaySound::kSoundBlaster ? platform::SbModel::kSb16 : platform::SbModel::kNone;
  config.gusModel =
      sound == ReplaySound::kUltraSound ? platform::GusModel::kGus : platform::GusModel::kNone;
  return config;
}

}  // namespace host_tools
