// Starting other programs from a test: a shell command line run to its end, or a program started
// beside the test with its output in a log file, to be waited for.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testkit {

// Runs the command line through /bin/sh and waits for it: its exit code, or -1 when it did not
// exit by itself (a signal).
int RunShell(const std::string& command);

struct SpawnOptions {
  std::vector<std::string> env;   // NAME=VALUE added to the program's environment
  bool ownProcessGroup = false;   // so that it and its children can be ended together
  std::function<void()> inChild;  // runs in the child just before the program starts
};

// Starts args[0] (found on PATH when it has no slash) with the arguments, stdin from /dev/null,
// stdout and stderr into the log file; the child's pid. A program that cannot be started exits
// with code 127.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log,
            const SpawnOptions& options = {});

// Waits for the pid's end: its exit code, or -1 when it did not exit by itself.
int WaitForExit(pid_t pid);

}  // namespace testkit
