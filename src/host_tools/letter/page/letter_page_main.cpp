// The letter page's program (WebAssembly): the program on the browser host, taken by the
// reader's keys to "Read a letter" and the letter, on the drive the page's script filled
// (/drive: A.LTR, Datafile.qbx and, with music, Datamod.QBX).
// Arguments: none|sb|gus, then the font number when one was chosen.
#include <cstdlib>
#include <optional>
#include <string>

#include "host_tools/letter/replay_keys.h"
#include "platform/hosts/browser/browser_bridge.h"
#include "platform/hosts/browser/browser_run.h"
#include "shell/shell_program.h"

int main(int argc, char** argv) {
  using host_tools::ReplaySound;
  const std::string player = argc > 1 ? argv[1] : "none";
  const ReplaySound sound = player == "sb"    ? ReplaySound::kSoundBlaster
                            : player == "gus" ? ReplaySound::kUltraSound
                                              : ReplaySound::kNone;
  std::optional<int> font;
  if (argc > 2) font = std::atoi(argv[2]);
  const auto script = platform::ParseKeyScript(host_tools::ReplayKeyScript(sound, font));
  if (!script.error.empty()) return 1;
  return platform::RunBrowser(host_tools::ReplayMachineConfig(sound, "/drive"), script.commands,
                              platform::PageBridge(), shell::QuillboxProgram);
}
