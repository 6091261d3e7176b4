// Quillbox on the emulated PC.
#include "platform/host.h"

namespace {
void QuillboxProgram() {}
}  // namespace

int main(int argc, char** argv) { return platform::RunHost(argc, argv, QuillboxProgram); }
