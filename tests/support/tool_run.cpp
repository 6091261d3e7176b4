// Running a built tool through the shell and reading back what it said.
#include "tests/support/tool_run.h"

#include "tests/support/spawn.h"

#include <fstream>
#include <iterator>

ToolRun RunBuiltTool(const std::string& tool, const std::filesystem::path& folder,
                     const std::string& arguments, const std::string& log) {
  const std::filesystem::path logPath = folder / log;
  const std::string command = "cd '" + folder.string() + "' && '" + QUILLBOX_BINARY_DIR + "/" +
                              tool + "' " + arguments + " > '" + logPath.string() + "' 2>&1";
  ToolRun run;
  run.exitCode = testkit::RunShell(command);
  std::ifstream in(logPath);
  run.output.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}
