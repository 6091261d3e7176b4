// Any bytes as a key script and as typed text: the parser either gives commands or a line's
// error, and every command it gives can be carried out on a keyboard.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/devices/keyboard.h"
#include "platform/hosts/headless/key_script.h"
#include "platform/support/cp437.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::ParsedScript script = platform::ParseKeyScript(text);
  if (!script.error.empty() && !script.commands.empty()) __builtin_trap();
  platform::Keyboard keyboard;
  for (const platform::ScriptCommand& cmd : script.commands) {
    keyboard.Press(cmd.key, cmd.mods);
    for (char32_t c : cmd.text) keyboard.TypeChar(c);
    while (keyboard.KeyWaiting()) keyboard.ReadKey();
  }
  for (char32_t c : platform::DecodeUtf8(text)) keyboard.TypeChar(c);
  return 0;
}
