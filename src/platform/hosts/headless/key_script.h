// The key script of headless runs: one command a line, '#' starts a comment line.
//   key [shift+][ctrl+][alt+]NAME   press and release a key now
//   down NAME / up NAME             hold a key / let it go (with the same prefixes); a held key
//                                   gives one keystroke (no typematic repeat)
//   text STRING                     type STRING (UTF-8), one character per frame
//   wait N                          let N frames pass
//   wait keys                       until the program has taken every key waiting in the BIOS
//                                   buffer (a key pressed next then meets the screen that took
//                                   the last one, however long that screen took to come up)
//   shot FILE.png                   write the visible picture (or the text screen) as PNG
//   dump FILE                       write VideoMemory (393,216 bytes) and the DAC (768 bytes)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/keys.h"

namespace platform {

struct ScriptCommand {
  enum class Kind : uint8_t { kKey, kDown, kUp, kText, kWait, kWaitKeys, kShot, kDump };
  Kind kind = Kind::kKey;
  Key key = Key::kNone;
  Modifiers mods;
  std::u32string text;  // kText
  uint64_t frames = 0;  // kWait
  std::string path;     // kShot, kDump
  int line = 0;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;
  std::string error;  // empty when the whole script is good: "line 3: unknown key 'F13'"
};

ParsedScript ParseKeyScript(std::string_view source);

}  // namespace platform
