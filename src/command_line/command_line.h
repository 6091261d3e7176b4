// The command lines of Quillbox and its tools, read by one library (CLI11) in one style: --help
// prints "usage: NAME ..." and every option with its meaning on stdout; a mistake prints
// "NAME: what is wrong", the usage line and where to find the rest on stderr.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace command_line {

// Gives app the house style. A repeated option keeps its last value, as the tools always did.
void SetStyle(CLI::App& app);

// Parses the command line. nullopt: go on with the options read. Otherwise the exit code to
// end with: 0 after --help, mistakeCode after a mistake (both already told).
std::optional<int> Parse(CLI::App& app, int argc, const char* const* argv, int mistakeCode);

// The help text, and what a mistake prints (the app's usage line included).
std::string HelpText(const CLI::App& app);
std::string MistakeText(const CLI::App& app, std::string_view what);

// A value the tool cannot use: Parse tells it as a mistake of the command line.
[[noreturn]] void Refuse(const std::string& why);

}  // namespace command_line
