#include "tests/support/spawn.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace testkit {

namespace {
int ExitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

int RunShell(const std::string& command) {
  return ExitCode(std::system(command.c_str()));
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& log,
            const SpawnOptions& options) {
  std::vector<std::string> owned = args;
  std::vector<char*> argv;
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: a group of its own if asked, output to the log, no input, then the program.
  if (options.ownProcessGroup) ::setpgid(0, 0);
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int in = ::open("/dev/null", O_RDONLY);
  if (out < 0 || in < 0) ::_exit(127);
  ::dup2(out, 1);
  ::dup2(out, 2);
  ::dup2(in, 0);
  for (const std::string& e : options.env) ::putenv(const_cast<char*>(e.c_str()));
  if (options.inChild) options.inChild();
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

int WaitForExit(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return ExitCode(status);
}

}  // namespace testkit
