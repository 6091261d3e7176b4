// A fixture for tests of the whole program: each test case gets a work folder of its own with a
// drive folder holding the built Datafile.qbx; the fixture starts the built quillbox headless on
// that drive with a key script and reads back what it leaves (drive files, dumps, mixed audio).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

class ProgramRunTest : public ::testing::Test {
 protected:
  // The work folder is <temp>/<prefix>_<process id>_<test name>.
  explicit ProgramRunTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override;
  void TearDown() override;

  // Writes the key script and returns the program's command line: headless, seed 7, the drive,
  // the keys and the frame limit. Callers append options of their own.
  std::vector<std::string> ProgramArguments(const std::string& keys, int maxFrames) const;
  // Starts the program with its output in log and no input; inChild runs in the child just
  // before the program replaces it. Returns the process id.
  static int Launch(std::vector<std::string> args, const std::string& log,
                    const std::function<void()>& inChild = {});
  // Waits for a started program; its exit code, or -1 when it did not exit by itself.
  static int Wait(int pid);
  // Launches, waits and reads the log (work folder's output.txt).
  ProgramRun RunProgram(std::vector<std::string> args,
                        const std::function<void()>& inChild = {}) const;

  std::vector<uint8_t> ReadDriveFile(const std::string& name) const;
  void WriteDriveFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
  // A script line that dumps the machine into the work folder (outside the drive, so the dump
  // never shows in a listing), and that dump as written.
  std::string DumpLine(const std::string& name) const;
  std::vector<uint8_t> Dump(const std::string& name) const;
  // The work folder's audio.wav (what --audio-out wrote), both channels summed: the players pan
  // channels differently.
  std::vector<int32_t> MixedAudio() const;

  std::filesystem::path work_;
  std::filesystem::path drive_;

 private:
  std::string prefix_;
};
