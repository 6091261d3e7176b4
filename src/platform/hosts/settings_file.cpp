/*
 * Reads, merges and rewrites a text file of "name = value" lines that stand for command-line
 * options. ReadSettings checks each line with the command line's own parser and stops at the first
 * problem; WithSettings then puts the accepted lines ahead of the real arguments. SettingsText
 * composes a complete, explained file, while KeepSettings changes single values and leaves the
 * other lines as they are. KeepSettings saves through WriteSettingsFile, which swaps in a finished
 * temporary file.
 */
#include "platform/hosts/settings_file.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

namespace {

// The files are read in binary, so "\r" is stripped here to accept lines ending in CRLF.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "name = value" (the value optionally in double quotes); false for anything else.
bool SplitSetting(const std::string& line, std::string& name, std::string& value) {
  // Splits at the first "=", so the value may hold more of them: "a = b=c" gives "b=c".
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  name = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  // Quotes come off after trimming, so blanks inside them survive. The length test keeps a lone
  // quote from counting as both ends.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return !name.empty();
}

bool IsComment(const std::string& trimmed) {
  return trimmed.empty() || trimmed.front() == '#' || trimmed.front() == ';';
}

std::string LineProblem(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// The line's setting as the command line reads it, or why it cannot be one.
std::string CheckSetting(const SettingsLine& s) {
  if (!IsSetting(s.name)) return "no setting is called \"" + s.name + "\"";
  // Parses a command line of just this option, with "quillbox" in the program name's place, so the
  // file takes the same values as the command line.
  const ParsedOptions parsed = ParseOptions({"quillbox", "--" + s.name + "=" + s.value});
  return parsed.error;
}

}  // namespace

SettingsRead ReadSettings(const fs::path& path) {
  SettingsRead out;
  std::error_code ec;
  if (!fs::exists(path, ec)) return out;
  out.found = true;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out.problem = "cannot be read";
    return out;
  }
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    // Counts comments and blank lines too, so messages give the line number an editor shows.
    ++number;
    const std::string line = Trim(text);
    if (IsComment(line) || line == "[quillbox]") continue;
    SettingsLine setting{"", "", number};
    if (!SplitSetting(line, setting.name, setting.value)) {
      out.problem = LineProblem(number, "not a setting (name = value): " + line);
      return out;
    }
    // The lines before the bad one stay in out.lines, so a caller must look at problem before
    // using them.
    if (const std::string why = CheckSetting(setting); !why.empty()) {
      out.problem = LineProblem(number, why);
      return out;
    }
    out.lines.push_back(std::move(setting));
  }
  if (in.bad()) out.problem = "cannot be read";
  return out;
}

std::vector<std::string> WithSettings(const std::vector<SettingsLine>& lines, int argc,
                                      const char* const* argv) {
  std::vector<std::string> args{argc > 0 ? argv[0] : "quillbox"};
  // The file's options come before the arguments because the last one of a name counts: "--x=1"
  // from the file yields to "--x=2" as typed.
  for (const SettingsLine& s : lines) args.push_back("--" + s.name + "=" + s.value);
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

std::string SettingsText(const std::vector<Setting>& settings) {
  std::ostringstream text;
  text << "# Quillbox's settings, read at every start: any option of the command line (quillbox\n"
          "# --help) without its leading \"--\", as name = value; what the command line gives\n"
          "# wins. Lines starting with # or ; are comments. The volume (Ctrl+F11, Ctrl+F12) and\n"
          "# fullscreen (Alt+Enter) are kept here when the window changes them.\n";
  std::string group;
  for (const Setting& s : settings) {
    if (!s.written) continue;
    // A heading is written whenever the group changes, so settings of one group must stand
    // together or its heading repeats.
    if (s.group != group) {
      group = s.group;
      text << "\n# " << group << "\n";
    }
    text << "\n# " << s.description << "\n";
    // A setting without a value is written as a comment, so reading the file back does not set it.
    if (s.values.empty()) {
      text << "# " << s.name << " =\n";
      continue;
    }
    for (const std::string& value : s.values) {
      const bool off = value == "false" || value == "0";
      text << s.name << " = " << (s.flag ? (off ? "false" : "true") : value) << "\n";
    }
  }
  return text.str();
}

bool WriteSettingsFile(const fs::path& path, const std::string& text, std::string& error) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // Lies in the target's own directory, so the rename stays within one file system; the process id
  // keeps two running programs from writing the same temporary file.
  const fs::path temporary = path.string() + ".new" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Pushes buffered text out before the check, so that a full disk shows up as an error here.
    // The block then closes the file before the rename.
    out.flush();
    if (!out) {
      error = "cannot write " + temporary.string();
      fs::remove(temporary, ec);
      return false;
    }
  }
  // Replaces an existing file in one step: a reader sees the old text or the new, and a failure
  // leaves the old file in place.
  fs::rename(temporary, path, ec);
  if (ec) {
    error = "cannot write " + path.string() + ": " + ec.message();
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

bool KeepSettings(const fs::path& path,
                  const std::vector<std::pair<std::string, std::string>>& values,
                  std::string& error) {
  std::vector<std::string> lines;
  {
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  if (lines.empty())
    lines.push_back("# Quillbox's settings (quillbox --write-config writes them all, explained).");
  for (const auto& [name, value] : values) {
    // The last line of a name is the one that counts, as on the command line.
    bool replaced = false;
    for (auto line = lines.rbegin(); line != lines.rend() && !replaced; ++line) {
      std::string lineName, lineValue;
      const std::string trimmed = Trim(*line);
      if (IsComment(trimmed) || !SplitSetting(trimmed, lineName, lineValue) || lineName != name)
        continue;
      *line = name + " = " + value;
      replaced = true;
    }
    // A name found only in comments, or not at all, is added at the end.
    if (!replaced) lines.push_back(name + " = " + value);
  }
  std::string text;
  // Every line ends in a newline again, even a last one that had none.
  for (const std::string& line : lines) text += line + "\n";
  return WriteSettingsFile(path, text, error);
}

}  // namespace platform
