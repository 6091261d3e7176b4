// Quillbox on the emulated PC.
#include "platform/host.h"
#include "shell/shell_program.h"

int main(int argc, char** argv) {
  return platform::RunHost(argc, argv, shell::QuillboxProgram);
}
