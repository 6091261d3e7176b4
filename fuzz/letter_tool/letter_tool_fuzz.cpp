// Arbitrary bytes as a letter for quillbox-letter's info: the pen model must move exactly as the
// program's interpreter on the real screen layer, and the report must hold its numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/graphics_machine.h"
#include "host_tools/letter/letter_info.h"
#include "letters/letter_keys.h"
#include "platform/machine/machine.h"
#include "screen/screen.h"

using namespace host_tools;

namespace {

using host_tools::LetterInfo;
using host_tools::PenModel;
using host_tools::ReadLetterInfo;

platform::Machine& TheMachine() {
  return fuzz_support::GraphicsMachine();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TheMachine();
  letters::PenState pen;
  letters::StartLetterPage(pen);
  PenModel model;
  for (size_t i = 0; i + 1 < size; i += 2) {
    letters::ReplayKeyEvent(pen, data[i], data[i + 1]);
    model.Replay(data[i], data[i + 1]);
    if (model.pen.column != pen.column || model.pen.row != pen.row || model.pen.ink != pen.ink)
      std::abort();
  }
  const LetterInfo info = ReadLetterInfo(std::vector<uint8_t>(data, data + size));
  if (info.keys != size / 2 || info.oddByte != (size % 2 == 1) || info.scrolls != model.scrolls)
    std::abort();
  if (FormatLetterInfo(info).empty()) std::abort();
  return 0;
}
