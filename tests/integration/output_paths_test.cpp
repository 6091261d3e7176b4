// The three recordings' files (--audio-out, --sb-out, --gus-out) are checked alike before the
// machine starts: a path that cannot be written ends the run with exit code 2 and a message that
// names the path and the reason, and nothing is written anywhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/integration/program_run.h"

namespace {

namespace fs = std::filesystem;

class OutputPaths : public IntegrationRun {};

TEST_F(OutputPaths, AnUnwritablePathIsRefusedBeforeAnythingRuns) {
  fs::create_directories(Work() / "folder");
  fs::create_directories(Work() / "locked");
  fs::permissions(Work() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = ::geteuid() == 0;  // root may write anywhere
  struct Case {
    std::string path;
    const char* reason;
  };
  std::vector<Case> cases = {{(Work() / "no" / "such" / "a.wav").string(), "there is no folder"},
                             {(Work() / "folder").string(), "it is a folder"}};
  if (!root) cases.push_back({(Work() / "locked" / "a.wav").string(), "may not be written"});
  for (const char* option : {"--audio-out", "--sb-out", "--gus-out"}) {
    for (const Case& c : cases) {
      const auto before = std::distance(fs::directory_iterator(Drive()), {});
      const ProgramRun run =
          Run("key S\nwait 60\nkey Space\nwait 10\n",
              {option, c.path, "--io-log", (Work() / "ports.log").string()}, 100);
      EXPECT_EQ(run.exitCode, 2) << option << " " << c.path << "\n" << run.output;
      EXPECT_NE(run.output.find("cannot write " + c.path + ": " + c.reason), std::string::npos)
          << run.output;
      // The program never started: no console line, no port log, nothing new on the drive.
      EXPECT_EQ(run.output.find("Oh yes!"), std::string::npos) << run.output;
      EXPECT_FALSE(fs::exists(Work() / "ports.log"));
      EXPECT_EQ(std::distance(fs::directory_iterator(Drive()), {}), before);
    }
  }
  fs::permissions(Work() / "locked", fs::perms::owner_all);
}

}  // namespace
