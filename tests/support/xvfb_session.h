// An X server of a test's own (Xvfb on a free display), optionally with a window manager, for
// runs of the real window: keys go in through xdotool, pictures come out through Xlib. Every
// process it starts it ends again, by its id.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class XvfbSession {
 public:
  ~XvfbSession();
  // Starts Xvfb with a screen of width x height (and openbox when windowManager); false, with
  // why() telling, when the tools are missing or the server does not come up.
  bool Start(int width, int height, bool windowManager);
  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }

  // Starts a program on the display with its stdout and stderr into log; its process id.
  pid_t Launch(const std::vector<std::string>& args, const std::string& log,
               const std::vector<std::string>& env = {});
  // Waits up to timeout for the program to end; its exit code, or -1 (then it is killed).
  static int Finish(pid_t pid, std::chrono::milliseconds timeout);

  // The window titled title, waited for up to timeout; 0 when none came.
  unsigned long WaitForWindow(const std::string& title, std::chrono::milliseconds timeout);
  // The window's title as it stands ("" when it cannot be read).
  std::string WindowTitle(unsigned long window);
  // Keys as xdotool names them ("s", "space", "Down", "alt+Return"), one after another.
  bool Keys(unsigned long window, const std::vector<std::string>& keys);
  // The window's size, and its pixels inside (x, y, w, h) as 0xRRGGBB (empty on failure).
  bool WindowSize(unsigned long window, int& width, int& height);
  std::vector<uint32_t> Pixels(unsigned long window, int x, int y, int w, int h);

 private:
  std::string display_;
  std::string why_;
  pid_t server_ = 0;
  pid_t windowManager_ = 0;

  bool StartWindowManager(const std::string& log);
  void* connection_ = nullptr;  // the Display*
};

// True when an executable of that name is on the PATH.
bool HaveProgram(const std::string& name);
