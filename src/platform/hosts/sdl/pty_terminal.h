// A host program on a pseudo-terminal, seen as the PC's 80 x 25 text screen: what the program
// prints lands in CP437 cells with VGA attributes; PC keys (BIOS scan and character codes) become
// the bytes a terminal sends. The window's DOS shell runs the command interpreter on one.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace platform {

class PtyTerminal {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  PtyTerminal();
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Starts program with args in directory on a new terminal. False when it cannot start.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::filesystem::path& directory);
  // Takes what the program printed so far (never blocks). False once the program has ended and
  // its output is drained; exitCode() is then valid.
  bool Pump();
  // A key as the BIOS reports it: AH scan code, AL character (CP437).
  void SendKey(uint16_t biosKey);
  int exitCode() const { return exitCode_; }

  // The screen: (attribute << 8) | CP437 character, as in text-mode memory.
  std::array<uint16_t, kColumns * kRows> Cells() const;
  int cursorColumn() const;
  int cursorRow() const;

 private:
  static void OutputCallback(const char* bytes, size_t length, void* self);
  void WriteToProgram(const char* bytes, size_t length);
  void Reap(bool wait);

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t child_ = -1;
  int exitCode_ = -1;
};

}  // namespace platform
