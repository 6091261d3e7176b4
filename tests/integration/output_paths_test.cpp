// The recordings' files (--audio-out, --sb-out, --gus-out, --io-log) are checked alike before the
// machine starts: a path that cannot be written, or that names another output, the key script or
// a file the program ships, ends the run with exit code 2 and a message that names the path and
// the reason, and nothing is written anywhere. A write that fails later is a failed run (exit
// code 1, the file named) that leaves no file under the name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Every file in the work folder and the drive, with its size, but the run's own log: what a run
// left.
std::vector<std::pair<std::string, uintmax_t>> Files(const fs::path& folder) {
  std::vector<std::pair<std::string, uintmax_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().filename() != "output.txt")
      files.emplace_back(e.path().string(), e.file_size());
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(OutputPaths, OutputsThatNameOneFileAreRefusedAndNothingIsCreated) {
  const std::string keys = (Work() / "keys.txt").string();
  const std::string out = (Work() / "out.wav").string();
  const std::string datafile = (Drive() / "Datafile.qbx").string();
  // Another name of the key script and of the data file: a link and a second hard link.
  fs::create_symlink(Work() / "keys.txt", Work() / "alias.txt");
  fs::create_hard_link(Drive() / "Datafile.qbx", Work() / "fonts.bin");
  fs::create_directories(Drive() / "MUSIC");
  std::ofstream(Drive() / "MUSIC" / "MORNING.MOD") << "a song";
  const struct {
    std::vector<std::string> options;
    std::string says;
  } cases[] = {
      {{"--io-log", keys}, "would overwrite the key script"},
      {{"--audio-out", (Work() / "alias.txt").string()}, "would overwrite the key script"},
      {{"--sb-out", out, "--audio-out", out}, "is named twice"},
      {{"--gus-out", out, "--io-log", (Work() / "." / "out.wav").string()}, "is named twice"},
      {{"--audio-out", datafile}, "would overwrite a file of the program"},
      {{"--io-log", (Work() / "fonts.bin").string()}, "would overwrite a file of the program"},
      {{"--sb-out", (Drive() / "MUSIC" / "MORNING.MOD").string()},
       "would overwrite a file of the program"},
      {{"--audio-out", out, "--max-frames", "100000000"}, "4 GB"},
  };
  for (const auto& c : cases) {
    const std::string script = "key N\nwait 5\nkey Space\nwait 10\n";
    std::vector<uint8_t> scriptBytes(script.begin(), script.end());
    Run(script, {}, 1);  // writes the key script, as every run does, for the links to it
    const auto before = Files(Work());
    const ProgramRun run = Run(script, c.options, 100);
    EXPECT_EQ(run.exitCode, 2) << c.options[1] << "\n" << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Oh yes!"), std::string::npos) << run.output;
    EXPECT_EQ(Files(Work()), before) << c.options[1];
    EXPECT_EQ(ReadWorkFile("keys.txt"), scriptBytes);
  }
  // The script's own shots and dumps meet the same rule.
  const auto datafileBytes = ReadDriveFile("Datafile.qbx");
  const std::string lines[][2] = {{"shot " + datafile, "would overwrite a file of the program"},
                                  {"dump " + keys, "would overwrite the key script"},
                                  {"shot " + out, "is an output of the run too"}};
  for (const auto& [line, says] : lines) {
    const ProgramRun run = Run("key N\nwait 5\n" + line + "\n", {"--audio-out", out}, 100);
    EXPECT_EQ(run.exitCode, 2) << line << "\n" << run.output;
    EXPECT_NE(run.output.find("line 3: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(says), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(out)) << line;
  }
  EXPECT_EQ(ReadDriveFile("Datafile.qbx"), datafileBytes);
}

TEST_F(OutputPaths, AWriteThatFailsIsAFailedRunThatLeavesNoFile) {
  const std::string script = "key N\nwait 5\nkey Space\nwait 200\n";
  // A disk that is full after 64 KB: the file size limit makes each write past it fail.
  const auto fullAt64K = [] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{65536, 65536};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
  for (const char* option : {"--audio-out", "--io-log"}) {
    const fs::path out = Work() / "out.file";
    std::vector<std::string> args = ProgramArguments(script, 400);
    args.insert(args.end(), {option, out.string()});
    const ProgramRun run = RunProgram(args, fullAt64K);
    EXPECT_EQ(run.exitCode, 1) << option << "\n" << run.output;
    EXPECT_NE(run.output.find("cannot write " + out.string() + ": File too large"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(out)) << option;
    for (const auto& e : fs::directory_iterator(Work()))
      EXPECT_EQ(e.path().filename().string().find(".out.file"), std::string::npos) << e.path();
  }
  if (fs::exists("/dev/full")) {
    const ProgramRun run = Run(script, {"--audio-out", "/dev/full"}, 400);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("cannot write /dev/full: No space left on device"), std::string::npos)
        << run.output;
  }
}

}  // namespace
