// Runs the built quillbox program headless on a temporary drive folder with a key script, and
// reads back the files and video dumps it leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the program with script (the sound question and the start key are answered first).
  RunResult Run(const std::string& script, int maxFrames = 20000);
  // Starts the program in the background and returns its process id. A fileSizeLimit above 0
  // makes every file the program writes fail past that many bytes, as on a full disk (its
  // output then goes nowhere).
  int Start(const std::string& script, int maxFrames, long fileSizeLimit = 0);
  // Waits for a started program; its exit code, or -1 when it did not exit by itself.
  int Wait(int pid);

  std::filesystem::path Drive() const { return drive_; }
  std::vector<uint8_t> ReadDriveFile(const std::string& name) const;
  void WriteDriveFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
  // A script line that dumps the machine into the work folder (outside the drive, so the dump
  // never shows in a listing), and the VideoMemory part of that dump.
  std::string DumpLine(const std::string& name) const;
  std::vector<uint8_t> VideoDump(const std::string& name) const;

 private:
  std::vector<std::string> Arguments(const std::string& script, int maxFrames);
  std::filesystem::path drive_;
  std::filesystem::path work_;
};

// The script lines that answer the text phase: no sound, then the start key.
extern const char* const kStartUp;
// From the menu's first entry: down to "Exit program" and Enter.
extern const char* const kExitFromMenu;

// Linear addresses of the letter page's visible rows (text rows 9-24).
constexpr size_t kPageFirstByte = 640 * 144;
constexpr size_t kPageEndByte = 640 * 400;

// Bytes of [first, end) that differ between two dumps, star pixels (colours 216-248 in
// either dump) aside.
size_t DifferencesOutsideStars(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                               size_t first = kPageFirstByte, size_t end = kPageEndByte);
// Pixels of [first, end) in the text colours 201-215.
size_t InkPixels(const std::vector<uint8_t>& dump, size_t first = kPageFirstByte,
                 size_t end = kPageEndByte);
// Character cells of the letter page (rows 9-24) that hold ink.
size_t InkCells(const std::vector<uint8_t>& dump);
