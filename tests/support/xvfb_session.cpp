// The test's own X server, its window manager, keys and pictures.
#include "tests/support/xvfb_session.h"

#include "tests/support/spawn.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// X's own programs go in a process group of their own, so Kill ends them with their children.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log,
            const std::vector<std::string>& env) {
  return testkit::Spawn(args, log, {env, true, {}});
}

void Kill(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

std::string RunOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

}  // namespace

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= rest.size()) {
    const size_t end = rest.find(':', at);
    const std::string dir =
        rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

XvfbSession::~XvfbSession() {
  if (connection_) XCloseDisplay(static_cast<Display*>(connection_));
  Kill(windowManager_);
  Kill(server_);
}

bool XvfbSession::Start(int width, int height, bool windowManager) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!HaveProgram(tool)) {
      why_ = std::string("no ") + tool + " on this machine (scripts/setup.sh installs it)";
      return false;
    }
  if (windowManager && !HaveProgram("openbox")) {
    why_ = "no openbox on this machine (scripts/setup.sh installs it)";
    return false;
  }
  const std::string log =
      std::filesystem::temp_directory_path() / ("xvfb-" + std::to_string(::getpid()) + ".log");
  // A display nobody uses: no lock file and no socket.
  for (int n = 200 + ::getpid() % 300, tries = 0; tries < 50; ++n, ++tries) {
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (::access(lock.c_str(), F_OK) == 0 || ::access(socket.c_str(), F_OK) == 0) continue;
    display_ = ":" + std::to_string(n);
    server_ =
        Spawn({"Xvfb", display_, "-screen", "0",
               std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
              log, {});
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until && !connection_) {
      if (::waitpid(server_, nullptr, WNOHANG) == server_) {
        server_ = 0;
        break;  // that display was taken after all: try the next
      }
      connection_ = XOpenDisplay(display_.c_str());
      if (!connection_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (connection_) break;
    Kill(server_);
    server_ = 0;
  }
  if (!connection_) {
    why_ = "Xvfb did not start";
    return false;
  }
  if (windowManager) {
    // On a machine where openbox never ran, its first start (font cache and all) can leave the
    // first client unmapped: start it once, end it, and keep the second start.
    if (!StartWindowManager(log)) return false;
    Kill(windowManager_);
    windowManager_ = 0;
    XDeleteProperty(
        static_cast<Display*>(connection_), DefaultRootWindow(static_cast<Display*>(connection_)),
        XInternAtom(static_cast<Display*>(connection_), "_NET_SUPPORTING_WM_CHECK", False));
    XSync(static_cast<Display*>(connection_), False);
    if (!StartWindowManager(log)) return false;
  }
  return true;
}

bool XvfbSession::StartWindowManager(const std::string& log) {
  windowManager_ = Spawn({"openbox"}, log + ".wm", {"DISPLAY=" + display_});
  // The manager is up once it has put its check window on the root.
  auto* dpy = static_cast<Display*>(connection_);
  const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  const auto until = Clock::now() + std::chrono::seconds(30);
  bool up = false;
  while (!up && Clock::now() < until) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    up = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type,
                            &format, &items, &after, &data) == Success &&
         items > 0;
    if (data) XFree(data);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!up) why_ = "openbox did not start";
  return up;
}

pid_t XvfbSession::Launch(const std::vector<std::string>& args, const std::string& log,
                          const std::vector<std::string>& env) {
  std::vector<std::string> all = env;
  all.push_back("DISPLAY=" + display_);
  return Spawn(args, log, all);
}

int XvfbSession::Finish(pid_t pid, std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  int status = 0;
  while (Clock::now() < until) {
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

unsigned long XvfbSession::WaitForWindow(const std::string& title,
                                         std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  while (Clock::now() < until) {
    const std::string out =
        RunOutput("DISPLAY=" + display_ + " xdotool search --onlyvisible --name '^" + title +
                  "$' 2>/dev/null");
    if (!out.empty()) return std::strtoul(out.c_str(), nullptr, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

std::string XvfbSession::WindowTitle(unsigned long window) {
  return RunOutput("DISPLAY=" + display_ + " xdotool getwindowname " + std::to_string(window) +
                   " 2>/dev/null");
}

bool XvfbSession::Keys(unsigned long window, const std::vector<std::string>& keys) {
  std::string command = "DISPLAY=" + display_ + " xdotool windowfocus --sync " +
                        std::to_string(window) + " 2>/dev/null; DISPLAY=" + display_ +
                        " xdotool key --window " + std::to_string(window);
  for (const auto& k : keys) command += " " + k;
  return std::system(command.c_str()) == 0;
}

bool XvfbSession::WindowSize(unsigned long window, int& width, int& height) {
  auto* dpy = static_cast<Display*>(connection_);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(dpy, window, &a)) return false;
  width = a.width;
  height = a.height;
  return true;
}

std::vector<uint32_t> XvfbSession::Pixels(unsigned long window, int x, int y, int w, int h) {
  auto* dpy = static_cast<Display*>(connection_);
  std::vector<uint32_t> out;
  XImage* image = XGetImage(dpy, window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
  if (!image) return out;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col)
      out.push_back(static_cast<uint32_t>(XGetPixel(image, col, row) & 0xFFFFFF));
  XDestroyImage(image);
  return out;
}
