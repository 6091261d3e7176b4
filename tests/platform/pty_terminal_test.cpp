// A host program on the pseudo-terminal, read back as text-mode cells.
#include "platform/hosts/sdl/pty_terminal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace platform {
namespace {

std::string Row(const PtyTerminal& terminal, int row) {
  std::string text;
  auto cells = terminal.Cells();
  for (int col = 0; col < PtyTerminal::kColumns; ++col)
    text += static_cast<char>(cells[row * PtyTerminal::kColumns + col] & 0xFF);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Pumps until the program ends (or gives up after ten seconds of wall time).
void RunToEnd(PtyTerminal& terminal) {
  for (int i = 0; i < 10000 && terminal.Pump(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(PtyTerminal, ShowsOutputWithColoursAndExitCode) {
  PtyTerminal terminal;
  ASSERT_TRUE(
      terminal.Start("/bin/sh", {"-c", "printf 'hi \\033[31mR\\033[0m\\n\\344'; exit 3"}, "/"));
  RunToEnd(terminal);
  EXPECT_EQ(Row(terminal, 0), "hi R");
  EXPECT_EQ(terminal.Cells()[0] >> 8, 0x07);  // light grey on black
  EXPECT_EQ(terminal.Cells()[3] >> 8, 0x04);  // red
  EXPECT_EQ(terminal.exitCode(), 3);
}

TEST(PtyTerminal, KeysReachTheProgram) {
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start("/bin/sh", {"-c", "read line; echo \"got:$line\""}, "/"));
  terminal.SendKey(0x1E61);  // a
  terminal.SendKey(0x3062);  // b
  terminal.SendKey(0x1C0D);  // Enter
  RunToEnd(terminal);
  EXPECT_EQ(Row(terminal, 1), "got:ab");
  EXPECT_EQ(terminal.exitCode(), 0);
}

TEST(PtyTerminal, KeysWithoutACharacterReachTheProgramAsATerminalSendsThem) {
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start(
      "/bin/sh",
      {"-c",
       "stty raw -echo; printf ':'; dd bs=1 count=13 2>/dev/null | od -An -tx1 | tr -d ' \\n'"},
      "/"));
  for (int i = 0; i < 10000 && Row(terminal, 0).empty(); ++i) {  // until the terminal is raw
    terminal.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  terminal.SendKey(0x8500);  // F11
  terminal.SendKey(0x7300);  // Ctrl+Left
  terminal.SendKey(0x2D00);  // Alt+X
  RunToEnd(terminal);
  EXPECT_EQ(Row(terminal, 0), ":1b5b32337e1b5b313b35441b78");
}

TEST(PtyTerminal, AProgramThatCannotStartEnds) {
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start("/no/such/shell", {}, "/"));
  RunToEnd(terminal);
  EXPECT_EQ(terminal.exitCode(), 127);
}

TEST(PtyTerminal, ClosingEndsAProgramThatIgnoresTheHangUp) {
  const std::filesystem::path folder = ::testing::TempDir();
  const std::filesystem::path pidFile = folder / ("stubborn" + std::to_string(::getpid()) + ".pid");
  std::filesystem::remove(pidFile);
  {
    PtyTerminal terminal;
    ASSERT_TRUE(terminal.Start("/bin/sh",
                               {"-c", "trap '' HUP TERM; echo $$ > " + pidFile.filename().string() +
                                          "; while :; do sleep 1; done"},
                               folder));
    for (int i = 0; i < 10000 && !std::filesystem::exists(pidFile); ++i) {
      terminal.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }  // the window closes mid-shell
  std::ifstream in(pidFile);
  pid_t pid = 0;
  ASSERT_TRUE(in >> pid);
  EXPECT_NE(::kill(pid, 0), 0);  // gone, and reaped
}

}  // namespace
}  // namespace platform
