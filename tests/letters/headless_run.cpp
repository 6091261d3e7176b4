// The headless program runs of the letter tests.
#include "tests/letters/headless_run.h"

#include <signal.h>
#include <sys/resource.h>

const char* const kStartUp = "key N\nwait 3\nkey Space\nwait 10\n";
const char* const kExitFromMenu =
    "wait 5\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nwait 10\nkey Enter\n";

RunResult HeadlessRun::Run(const std::string& script, int maxFrames) {
  return RunProgram(ProgramArguments(kStartUp + script, maxFrames));
}

int HeadlessRun::Start(const std::string& script, int maxFrames, long fileSizeLimit) {
  const std::string log = fileSizeLimit > 0 ? "/dev/null" : (work_ / "output.txt").string();
  return Launch(ProgramArguments(kStartUp + script, maxFrames), log, [fileSizeLimit] {
    if (fileSizeLimit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
  });
}

std::vector<uint8_t> HeadlessRun::VideoDump(const std::string& name) const {
  std::vector<uint8_t> dump = Dump(name);
  if (dump.size() >= 393216) dump.resize(393216);
  return dump;
}

namespace {
bool Star(uint8_t c) {
  return c >= 216 && c <= 248;
}
}  // namespace

size_t DifferencesOutsideStars(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                               size_t first, size_t end) {
  if (a.size() < end || b.size() < end) return end - first;
  size_t differences = 0;
  for (size_t i = first; i < end; ++i)
    if (a[i] != b[i] && !Star(a[i]) && !Star(b[i])) ++differences;
  return differences;
}

size_t InkPixels(const std::vector<uint8_t>& dump, size_t first, size_t end) {
  size_t ink = 0;
  for (size_t i = first; i < end && i < dump.size(); ++i)
    if (dump[i] >= 201 && dump[i] <= 215) ++ink;
  return ink;
}

size_t InkCells(const std::vector<uint8_t>& dump) {
  size_t cells = 0;
  for (size_t row = 9; row < 25; ++row) {
    for (size_t col = 0; col < 80; ++col) {
      bool ink = false;
      for (size_t r = 0; r < 16 && !ink; ++r) {
        const size_t line = 640 * (16 * row + r) + 8 * col;
        ink = InkPixels(dump, line, line + 8) > 0;
      }
      if (ink) ++cells;
    }
  }
  return cells;
}
