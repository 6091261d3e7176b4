// Arbitrary bytes replayed as a letter file: every pair goes through the key interpreter on the
// real screen layer of a headless machine. The pen must stay on the page and no cell operation
// may reach outside VideoMemory (the sanitizers watch the screen layer's writes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/graphics_machine.h"
#include "letters/letter_keys.h"
#include "platform/machine/machine.h"
#include "screen/screen.h"

using namespace letters;
using namespace screen;

namespace {

platform::Machine& TheMachine() {
  return fuzz_support::GraphicsMachine();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TheMachine();
  PenState pen;
  StartLetterPage(pen);
  for (size_t i = 0; i + 1 < size; i += 2) {
    ReplayKeyEvent(pen, data[i], data[i + 1]);
    if (pen.column < 0 || pen.column > kPageLastColumn || pen.row < kPageFirstRow ||
        pen.row > kPageLastRow)
      std::abort();
  }
  return 0;
}
