// Progress of a long export on stderr: on a terminal a bar with the percentage and the time left,
// redrawn in place; elsewhere a line at every tenth. Nothing is shown for an export that ends
// within its first second.
#pragma once

#include <chrono>
#include <cstdint>

namespace host_tools {

class Progress {
 public:
  Progress();
  ~Progress();  // ends the bar's line
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // done of total steps; cheap enough to call for every frame.
  void Update(uint64_t done, uint64_t total);

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_;
  Clock::time_point next_;
  bool terminal_ = false;
  bool shown_ = false;
  int lastTenth_ = -1;
  uint32_t calls_ = 0;
};

}  // namespace host_tools
