// Puts the machine's picture (640 x 400 ARGB) into the window, sending only what changed.
//
// Two ways: an SDL renderer with a streaming texture (a GPU's GL, or the driver the user names
// in SDL_RENDER_DRIVER), or the window's own surface, scaled by the presenter itself and sent
// band by band (SDL's plain X11 image path). The surface is the cheaper one whenever GL would be
// rasterised in software (llvmpipe and the like): there the GL path costs several times more.
// Either way the picture keeps its shape: the largest whole scale that fits, centred (4:3
// stretches the rows to 480).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class WindowPresenter {
 public:
  virtual ~WindowPresenter() = default;
  // Picks the cheapest way for this host; nullptr (and SDL_GetError) when none works.
  static std::unique_ptr<WindowPresenter> Create(SDL_Window* window, bool aspect);

  // Sends pixels when they differ from the picture shown or the window changed; true if sent.
  // Only the rows marked in mayDiffer are looked at: the others are the picture shown.
  virtual bool Show(const uint32_t* pixels, const std::vector<bool>& mayDiffer) = 0;
  // The window was resized, uncovered or switched to or from fullscreen: send it all again.
  virtual void WindowChanged() = 0;
  virtual std::string name() const = 0;
};

// True when the host's GL is a software rasteriser (or there is no GL at all).
bool GlIsSoftware();

}  // namespace platform
