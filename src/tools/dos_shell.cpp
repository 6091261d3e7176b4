// "DOS-Shell": the command interpreter in text mode while the music plays on.
#include <array>
#include <cstdint>
#include <string>

#include "platform/pc.h"
#include "screen/dac.h"
#include "screen/screen.h"
#include "tools/tools.h"

namespace tools {

void RunDosShell() {
  std::array<uint8_t, 768> palette{};
  for (int colour = 0; colour < 256; ++colour) {
    screen::SetDacReadIndex(static_cast<uint8_t>(colour));
    for (int component = 0; component < 3; ++component)
      palette[3 * colour + component] = screen::ReadDac();
  }
  screen::SetTextMode();
  std::string interpreter = pc::DosGetEnv("COMSPEC").substr(0, 255);
  // Nothing is reported when the interpreter is missing or cannot start: straight back.
  if (!interpreter.empty()) pc::DosExec(interpreter, " ");
  screen::SetGraphicsMode();
  screen::SetDacWriteIndex(0);
  for (uint8_t value : palette) screen::WriteDac(value);
}

}  // namespace tools
