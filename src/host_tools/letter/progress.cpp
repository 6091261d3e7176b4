// The progress bar and its lines.
#include "host_tools/letter/progress.h"

#include <unistd.h>

#include <cstdio>

namespace host_tools {

namespace {
constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedraw = std::chrono::milliseconds(200);
constexpr int kBarWidth = 30;

void FormatTime(char* text, size_t size, double seconds) {
  const auto whole = static_cast<unsigned long>(seconds + 0.5);
  std::snprintf(text, size, "%lu:%02lu", whole / 60, whole % 60);
}
}  // namespace

Progress::Progress()
    : start_(Clock::now()), next_(start_ + kQuietStart), terminal_(::isatty(2) == 1) {}

Progress::~Progress() {
  if (shown_ && terminal_) std::fputc('\n', stderr);
}

void Progress::Update(uint64_t done, uint64_t total) {
  if (total == 0) return;
  // The clock is read only every so many calls: a replay makes tens of thousands of them. A bar
  // that is up is drawn once more at the end.
  const bool last = done >= total && shown_;
  if (++calls_ % 64 != 0 && !last) return;
  const Clock::time_point now = Clock::now();
  if (now < next_ && !last) return;
  next_ = now + kRedraw;
  const double fraction = done >= total ? 1.0 : static_cast<double>(done) / total;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const double left = fraction > 0 ? elapsed * (1 - fraction) / fraction : 0;
  char time[32];
  FormatTime(time, sizeof time, left);
  const int percent = static_cast<int>(fraction * 100);
  if (terminal_) {
    char bar[kBarWidth + 1];
    const int filled = static_cast<int>(fraction * kBarWidth);
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    std::fprintf(stderr, "\rquillbox-letter: [%s] %3d%%  %s left ", bar, percent, time);
  } else {
    const int tenth = percent / 10;
    if (tenth == lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(stderr, "quillbox-letter: %d%%, %s left\n", percent, time);
  }
  std::fflush(stderr);
  shown_ = true;
}

}  // namespace host_tools
