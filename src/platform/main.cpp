// Quillbox: the shell's program on the emulated PC, in the window or headless as the options say.
#include "platform/hosts/host.h"
#include "shell/shell_program.h"

int main(int argc, char** argv) {
  return platform::RunHost(argc, argv, shell::QuillboxProgram);
}
