// Runs the built quillbox program headless on a temporary drive folder with a key script, and
// reads back the files and video dumps it leaves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

using RunResult = ProgramRun;

class HeadlessRun : public ProgramRunTest {
 protected:
  HeadlessRun() : ProgramRunTest("qbx_letters") {}

  // Runs the program with script (the sound question and the start key are answered first).
  RunResult Run(const std::string& script, int maxFrames = 20000);
  // Starts the program in the background and returns its process id. A fileSizeLimit above 0
  // makes every file the program writes fail past that many bytes, as on a full disk (its
  // output then goes nowhere).
  int Start(const std::string& script, int maxFrames, long fileSizeLimit = 0);

  std::filesystem::path Drive() const { return drive_; }
  // The VideoMemory part of a dump.
  std::vector<uint8_t> VideoDump(const std::string& name) const;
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
