// The bridge between the browser backend and the page's script (browser_host.js). Each frame is
// one call into the script; when the script asks for it, Asyncify unwinds the program's stack
// there and the page's event loop goes on until the script wakes the machine again.
#include "platform/hosts/browser/browser_bridge.h"

#include <emscripten.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/devices/keyboard.h"
#include "platform/devices/video.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_names.h"
#include "platform/hosts/browser/browser_run.h"
#include "platform/machine/machine.h"
#include "platform/support/frame_renderer.h"

// The page's frame call: the script takes the frame; a true answer sends the machine to sleep
// until the script calls the wake-up it was given. When Asyncify rewinds into the call the frame
// was taken already, and the call only ends the sleep.
// clang-format off
EM_JS(void, quillbox_browser_frame,
      (double frame, int scriptDone, int graphics, const int16_t* audio, int audioFrames,
       double audioStart, double audioDue, int pictureSlot, double driveChanges), {
  if (Asyncify.state !== Asyncify.State.Rewinding &&
      !Module.quillboxHost.frame(frame, scriptDone, graphics, audio, audioFrames, audioStart,
                                 audioDue, pictureSlot, driveChanges))
    return;
  Asyncify.handleSleep(function(wakeUp) { Module.quillboxHost.sleeping(wakeUp); });
});
EM_JS(void, quillbox_browser_ended, (int code, const uint8_t* screen), {
  if (Module.quillboxHost.ended) Module.quillboxHost.ended(code, screen);
});
// clang-format on

extern "C" uint8_t* quillbox_browser_screen(double frame);

namespace platform {

namespace {

class Bridge : public BrowserPage {
 public:
  void OnFrame(const BrowserFrame& f) override {
    quillbox_browser_frame(static_cast<double>(f.frame), f.scriptDone, f.graphics, f.audio,
                           static_cast<int>(f.audioFrames), static_cast<double>(f.audioStart),
                           static_cast<double>(f.audioDue), f.pictureSlot,
                           static_cast<double>(f.driveChanges));
  }
  void OnEnded(int code, Machine& machine) override {
    quillbox_browser_ended(
        code, quillbox_browser_screen(static_cast<double>(Video::FrameAt(machine.Now()))));
  }
};

}  // namespace

BrowserPage& PageBridge() {
  static Bridge bridge;
  return bridge;
}

}  // namespace platform

// ---- What the page's script calls while the machine sleeps ----

// The picture of a ring slot as 640 x 400 RGBA bytes, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* quillbox_browser_picture(int slot) {
  static std::vector<uint8_t> rgba(platform::kFramePixels * 4);
  if (const platform::BrowserBackend* backend = platform::RunningBrowserBackend())
    backend->pictures().Render(slot, rgba.data());
  return rgba.data();
}

// Whether frames keep their pictures (not while the page runs ahead to a moment).
extern "C" EMSCRIPTEN_KEEPALIVE void quillbox_browser_keep_pictures(int keep) {
  if (platform::BrowserBackend* backend = platform::RunningBrowserBackend())
    backend->KeepPictures(keep != 0);
}

// ---- What an interactive page (the whole program) calls while the machine sleeps ----

// The reader's keys: the DOM code of the key, the character the layout types with it (0 for
// none) and whether Ctrl or the left Alt makes it a command.
extern "C" EMSCRIPTEN_KEEPALIVE void quillbox_browser_key_down(const char* code, uint32_t character,
                                                               int command) {
  if (platform::BrowserBackend* backend = platform::RunningBrowserBackend())
    backend->keys().KeyDown(code, static_cast<char32_t>(character), command != 0);
}
extern "C" EMSCRIPTEN_KEEPALIVE void quillbox_browser_key_up(const char* code) {
  if (platform::BrowserBackend* backend = platform::RunningBrowserBackend())
    backend->keys().KeyUp(code);
}

// The keys still on their way: waiting in the page's queue or in the BIOS buffer.
extern "C" EMSCRIPTEN_KEEPALIVE int quillbox_browser_keys_waiting() {
  platform::BrowserBackend* backend = platform::RunningBrowserBackend();
  if (backend == nullptr) return 0;
  return static_cast<int>(backend->keys().size()) +
         platform::CurrentMachine().keyboard().waitingKeys();
}

// The display as the monitor shows it now, text mode included, as 640 x 400 RGBA bytes, valid
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* quillbox_browser_screen(double frame) {
  static std::vector<uint32_t> pixels(platform::kFramePixels);
  static std::vector<uint8_t> rgba(platform::kFramePixels * 4);
  if (platform::RunningBrowserBackend() == nullptr) return rgba.data();
  platform::Machine& machine = platform::CurrentMachine();
  platform::RenderFrame(machine.video(), machine.dac(), static_cast<uint64_t>(frame),
                        pixels.data());
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgba[4 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(pixels[i]);
    rgba[4 * i + 3] = 255;
  }
  return rgba.data();
}

// The host name the one file waiting in the uploads folder takes in the drive's root: the name
// DOS shows for it (its own 8.3 name, else its NAME~1.EXT alias); "" when drive C: already shows
// a file of that name (the user's or a shipped one), which an upload never replaces.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quillbox_browser_upload_name() {
  namespace fs = std::filesystem;
  namespace dosnames = platform::dosnames;
  static std::string name;
  name.clear();
  std::error_code error;
  const fs::path upload = fs::canonical("/uploads", error);
  if (error) return name.c_str();
  std::string dosName;
  const auto entries = dosnames::ListDirectory(upload, upload);
  if (entries.size() == 1) dosName = entries.front().dosName;
  if (dosName.empty()) return name.c_str();
  if (platform::RunningBrowserBackend() == nullptr) return name.c_str();
  const fs::path taken = platform::CurrentMachine().dos().Resolve("C:\\" + dosName);
  if (!taken.empty() && fs::exists(taken, error)) return name.c_str();
  name = dosnames::HostNameOfDosName(dosName);
  return name.c_str();
}
