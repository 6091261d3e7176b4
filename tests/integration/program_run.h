// Runs the built quillbox program headless on a temporary drive folder holding the build's data
// file and default song, with a key script and extra options, and reads back what it left.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ProgramResult {
  int exitCode = -1;   // -1 when the program did not exit by itself
  std::string output;  // stdout and stderr
};

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the program with the script and the options (after --headless, --seed, --drive-c,
  // --keys and --max-frames).
  ProgramResult Run(const std::string& script, const std::vector<std::string>& options,
                    int maxFrames = 3000);

  std::filesystem::path Drive() const { return drive_; }
  std::filesystem::path Work() const { return work_; }
  void WriteDriveFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::vector<uint8_t> ReadWorkFile(const std::string& name) const;

 private:
  std::filesystem::path work_;
  std::filesystem::path drive_;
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
