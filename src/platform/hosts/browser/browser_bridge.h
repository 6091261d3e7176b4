// The browser's side of the page (WebAssembly builds only): each frame goes to the page's
// script (browser_host.js), which may let the machine sleep there until it wants more; the
// page reads the kept pictures and steers the ring through the exports in browser_bridge.cpp.
#pragma once

#include "platform/hosts/browser/browser_backend.h"

namespace platform {

// The page of this instance: Module.quillboxHost in the page's script.
BrowserPage& PageBridge();

}  // namespace platform
