// Running a built tool through the shell and reading back what it said.
#include "tests/support/tool_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

ToolRun RunBuiltTool(const std::string& tool, const std::filesystem::path& folder,
                     const std::string& arguments, const std::string& log) {
  const std::filesystem::path logPath = folder / log;
  const std::string command = "cd '" + folder.string() + "' && '" + QUILLBOX_BINARY_DIR + "/" +
                              tool + "' " + arguments + " > '" + logPath.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(logPath);
  run.output.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}
