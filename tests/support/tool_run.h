// Running one of the built command-line tools in a folder, as a user would from a shell.
#pragma once

#include <filesystem>
#include <string>

struct ToolRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// Runs the tool of the build folder (e.g. "quillbox-render") with the arguments (a shell command
// line) in folder, its output gathered in folder/log.
ToolRun RunBuiltTool(const std::string& tool, const std::filesystem::path& folder,
                     const std::string& arguments, const std::string& log = "tool_log.txt");
