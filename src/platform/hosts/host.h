// The host program around the emulated PC: parses the options, builds the machine with its
// backend (SDL2 window or headless), runs the program on it and returns the exit code.
#pragma once

namespace platform {

using ProgramMain = void (*)();

// Runs program on a machine configured from the command line. The program ends by returning
// (exit code 0), by pc::DosExit, or when the window is closed (exit code 0); the exit chain runs in
// every case. Returns the process exit code: the program's, 2 for bad options or outputs that
// cannot be written as named (nothing is created then), 3 when --max-frames ended a headless
// run, 1 when writing a recording failed.
int RunHost(int argc, char** argv, ProgramMain program);

}  // namespace platform
