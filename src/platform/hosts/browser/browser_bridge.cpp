// The bridge between the browser backend and the page's script (browser_host.js). Each frame is
// one call into the script; when the script asks for it, Asyncify unwinds the program's stack
// there and the page's event loop goes on until the script wakes the machine again.
#include "platform/hosts/browser/browser_bridge.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/hosts/browser/browser_run.h"
#include "platform/support/frame_renderer.h"

// The page's frame call: the script takes the frame; a true answer sends the machine to sleep
// until the script calls the wake-up it was given. When Asyncify rewinds into the call the frame
// was taken already, and the call only ends the sleep.
// clang-format off
EM_JS(void, quillbox_browser_frame,
      (double frame, int scriptDone, int graphics, const int16_t* audio, int audioFrames,
       double audioStart, double audioDue, int pictureSlot), {
  if (Asyncify.state !== Asyncify.State.Rewinding &&
      !Module.quillboxHost.frame(frame, scriptDone, graphics, audio, audioFrames, audioStart,
                                 audioDue, pictureSlot))
    return;
  Asyncify.handleSleep(function(wakeUp) { Module.quillboxHost.sleeping(wakeUp); });
});
// clang-format on

namespace platform {

namespace {

class Bridge : public BrowserPage {
 public:
  void OnFrame(const BrowserFrame& f) override {
    quillbox_browser_frame(static_cast<double>(f.frame), f.scriptDone, f.graphics, f.audio,
                           static_cast<int>(f.audioFrames), static_cast<double>(f.audioStart),
                           static_cast<double>(f.audioDue), f.pictureSlot);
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
