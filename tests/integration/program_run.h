// The whole-program runs of these tests: the shared fixture with the build's default song on the
// drive too, a run with options of the test's own, and the script lines and dumps they read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

class IntegrationRun : public ProgramRunTest {
 protected:
  IntegrationRun() : ProgramRunTest("qbx_integration") {}
  void SetUp() override;

  // Runs the program with the script and the options (after --headless, --seed, --drive-c,
  // --keys and --max-frames).
  ProgramRun Run(const std::string& script, const std::vector<std::string>& options,
                 int maxFrames = 3000) const;

  std::filesystem::path Drive() const { return drive_; }
  std::filesystem::path Work() const { return work_; }
  std::vector<uint8_t> ReadWorkFile(const std::string& name) const;
};

// Video memory and DAC of a `dump` written by a run.
struct MachineDump {
  std::vector<uint8_t> video;  // 393,216 bytes
  std::vector<uint8_t> dac;    // 768 bytes
};
MachineDump ReadDump(const std::filesystem::path& file);

// Script lines: from the menu's first entry down to entry n (1-7), with a frame between keys.
std::string MenuDownTo(int entry);
// From the menu's first entry to "Exit program" and Enter.
std::string ExitFromMenu();
