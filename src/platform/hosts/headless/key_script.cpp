// Parsing the headless key script.
#include "platform/hosts/headless/key_script.h"

#include <cctype>
#include <charconv>

#include "platform/support/cp437.h"

namespace platform {

namespace {

// Turns the script's text into commands, one line at a time, and gives up at the first bad line.
// Each line is kept in two forms: trimmed, to find the command word and its argument, and raw,
// because the text command must keep its blanks. The caller gets either the whole list or an error
// with no commands.
std::string_view TrimFront(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimFront(s);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Only s is lowered, so prefix must be given in lower case.
bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// "shift+ctrl+F1" -> modifiers and key; false when the name is unknown.
bool ParseKeySpec(std::string_view name, ScriptCommand& cmd) {
  // Each pass strips one prefix, so they may come in any order: "ctrl+shift+F1" sets both
  // modifiers and leaves "F1" for the lookup.
  for (;;) {
    if (StartsWithIgnoreCase(name, "shift+")) {
      cmd.mods.shift = true;
      name.remove_prefix(6);
    } else if (StartsWithIgnoreCase(name, "ctrl+")) {
      cmd.mods.ctrl = true;
      name.remove_prefix(5);
    } else if (StartsWithIgnoreCase(name, "alt+")) {
      cmd.mods.alt = true;
      name.remove_prefix(4);
    } else {
      break;
    }
  }
  auto key = KeyFromName(name);
  if (!key) return false;
  cmd.key = *key;
  return true;
}

}  // namespace

ParsedScript ParseKeyScript(std::string_view source) {
  ParsedScript out;
  int lineNumber = 0;
  while (!source.empty()) {
    const size_t end = source.find('\n');
    std::string_view raw = source.substr(0, end);
    // A last line without a newline is still taken; a final newline adds no empty line.
    source = end == std::string_view::npos ? std::string_view{} : source.substr(end + 1);
    // Counted before blank and comment lines are skipped, so messages give the line's real place
    // in the script.
    ++lineNumber;
    // With CRLF line ends the text command, which reads raw, would otherwise type the carriage
    // return.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;

    const size_t space = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, space);
    std::string_view arg =
        space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space + 1));
    ScriptCommand cmd;
    cmd.line = lineNumber;
    auto fail = [&](const std::string& why) {
      out.error = "line " + std::to_string(lineNumber) + ": " + why;
      // Commands already parsed are dropped, so a faulty script can't be half run.
      out.commands.clear();
      return out;
    };
    if (word == "key" || word == "down" || word == "up") {
      cmd.kind = word == "key"    ? ScriptCommand::Kind::kKey
                 : word == "down" ? ScriptCommand::Kind::kDown
                                  : ScriptCommand::Kind::kUp;
      if (!ParseKeySpec(arg, cmd)) return fail("unknown key '" + std::string(arg) + "'");
    } else if (word == "text") {
      cmd.kind = ScriptCommand::Kind::kText;
      // The text is everything after one separating blank, spaces included, trailing ones too.
      const std::string_view rest = TrimFront(raw).substr(word.size());
      // "text" followed by two blanks and "hi" types one blank and "hi". A bare "text" has no
      // rest, and substr(1) on it would throw.
      cmd.text = DecodeUtf8(rest.empty() ? rest : rest.substr(1));
    } else if (word == "wait" && arg == "keys") {
      // Tested before the plain wait, which would refuse "keys" as a number.
      cmd.kind = ScriptCommand::Kind::kWaitKeys;
    } else if (word == "wait") {
      cmd.kind = ScriptCommand::Kind::kWait;
      const auto [ptr, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), cmd.frames);
      // The whole argument must be a number that fits: "10x", "-1" and an overflowing value are
      // refused, while 0 is accepted.
      if (arg.empty() || ec != std::errc{} || ptr != arg.data() + arg.size())
        return fail("wait needs a number of frames or 'keys', not '" + std::string(arg) + "'");
    } else if (word == "shot" || word == "dump") {
      cmd.kind = word == "shot" ? ScriptCommand::Kind::kShot : ScriptCommand::Kind::kDump;
      if (arg.empty()) return fail(std::string(word) + " needs a file name");
      cmd.path = std::string(arg);
    } else {
      return fail("unknown command '" + std::string(word) + "'");
    }
    out.commands.push_back(std::move(cmd));
  }
  return out;
}

}  // namespace platform
