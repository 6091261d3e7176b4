// The two presenters and the choice between them.
#include "platform/hosts/sdl/window_presenter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/devices/video.h"
#include "platform/support/frame_renderer.h"

namespace platform {

namespace {

// The rows of pixels that differ from shown (copied over as it goes): [first, last], or first >
// last when none does.
struct RowRange {
  int first = kScreenHeight;
  int last = -1;
};

// Marks which of the rows that may differ do; updates shown. Returns whether any did.
bool ChangedRows(const uint32_t* pixels, const std::vector<bool>& mayDiffer,
                 std::vector<uint32_t>& shown, std::vector<bool>& rows) {
  bool any = false;
  for (int y = 0; y < kScreenHeight; ++y) {
    // The flag must be cleared even for a row that is not compared: rows lives on between calls,
    // and a true left from an earlier frame would send the row again.
    if (!mayDiffer[static_cast<size_t>(y)]) {
      rows[static_cast<size_t>(y)] = false;
      continue;
    }
    const uint32_t* src = pixels + y * kScreenWidth;
    uint32_t* dst = shown.data() + y * kScreenWidth;
    const bool changed = std::memcmp(src, dst, kScreenWidth * sizeof(uint32_t)) != 0;
    rows[static_cast<size_t>(y)] = changed;
    if (changed) {
      // From here on the row counts as shown, though nothing has been sent yet. A caller that then
      // fails to send must force a full redraw.
      std::memcpy(dst, src, kScreenWidth * sizeof(uint32_t));
      any = true;
    }
  }
  return any;
}

// Owns the renderer and the texture. The texture holds the last picture sent, so Show uploads only
// the span of changed rows and then has the renderer draw the whole texture.
class RendererPresenter : public WindowPresenter {
 public:
  RendererPresenter(SDL_Renderer* renderer, SDL_Texture* texture)
      : renderer_(renderer), texture_(texture) {}
  ~RendererPresenter() override {
    // The texture goes first: destroying a renderer frees its textures too, so the other order
    // would pass on a dead pointer.
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }

  bool Show(const uint32_t* pixels, const std::vector<bool>& mayDiffer) override {
    // Runs even when everything will be sent, so that shown_ keeps up with the texture.
    const bool any = ChangedRows(pixels, mayDiffer, shown_, rows_);
    if (!any && !changed_) return false;
    if (changed_) {
      SDL_UpdateTexture(texture_, nullptr, pixels, kScreenWidth * 4);
    } else {
      // One rectangle spans the first to the last changed row, with any unchanged rows between. If
      // rows 10 and 20 of 400 changed, the reverse search stops after 379 steps, last is 21 - 1 =
      // 20 and the height is 11. Both searches find a row, because this branch is reached only
      // when any is true.
      const auto first = std::find(rows_.begin(), rows_.end(), true) - rows_.begin();
      const auto last = rows_.rend() - std::find(rows_.rbegin(), rows_.rend(), true) - 1;
      const SDL_Rect rect{0, static_cast<int>(first), kScreenWidth,
                          static_cast<int>(last - first + 1)};
      SDL_UpdateTexture(texture_, &rect, pixels + first * kScreenWidth, kScreenWidth * 4);
    }
    changed_ = false;
    // The back buffer's content is undefined after a present, so the whole window is redrawn
    // however few rows were uploaded. The clear also paints the borders.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return true;
  }
  void WindowChanged() override { changed_ = true; }
  std::string name() const override {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    // info starts zeroed, so a failed query leaves the name null and the fallback is used.
    return info.name ? info.name : "renderer";
  }

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  std::vector<uint32_t> shown_ = std::vector<uint32_t>(kFramePixels, 0);
  std::vector<bool> rows_ = std::vector<bool>(kScreenHeight, false);
  // Starts true so that the first Show sends even a picture of zeros, which equals the initial
  // shown_.
  bool changed_ = true;
};

// Scales rows on the CPU straight into the window's surface. Layout works out the geometry once
// per surface, DrawRow fills the window rows of one picture row, and Show gathers neighbouring
// changed rows into bands to send.
class SurfacePresenter : public WindowPresenter {
 public:
  SurfacePresenter(SDL_Window* window, bool aspect) : window_(window), aspect_(aspect) {}

  bool Show(const uint32_t* pixels, const std::vector<bool>& mayDiffer) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // What is not sent now must be sent in full next time.
    if (!surface) {
      changed_ = true;
      return false;
    }
    // SDL replaces the surface when the window's size changes. The new one holds nothing of the
    // picture, so the tables are rebuilt and everything is redrawn; this must come before any
    // DrawRow.
    if (surface != surface_ || surface->w != width_ || surface->h != height_) {
      changed_ = true;
      Layout(surface);
    }
    const bool any = ChangedRows(pixels, mayDiffer, shown_, rows_);
    if (!any && !changed_) return false;
    // ChangedRows has already recorded this frame as shown, so without the flag a failed lock
    // would lose these rows until they changed again.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
      changed_ = true;
      return false;
    }
    // Blackens the borders. It wipes the picture too, which is fine only because changed_ makes
    // the loop below draw every row.
    if (changed_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    rects_.clear();
    int bandStart = -1;
    // Goes one step past the last row so that a band reaching the bottom is closed as well. At
    // scale 2 without aspect, changed rows 3 and 4 are closed at y = 5 and give window rows 6 to
    // 9, a rectangle 4 high.
    for (int y = 0; y <= kScreenHeight; ++y) {
      const bool draw = y < kScreenHeight && (changed_ || rows_[static_cast<size_t>(y)]);
      if (draw) {
        DrawRow(surface, pixels, y);
        if (bandStart < 0) bandStart = y;
      } else if (bandStart >= 0) {
        const int top = rowStart_[static_cast<size_t>(bandStart)];
        const int bottom = rowStart_[static_cast<size_t>(y)];
        if (bottom > top) rects_.push_back(SDL_Rect{left_, top_ + top, drawWidth_, bottom - top});
        bandStart = -1;
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (changed_) {
      SDL_UpdateWindowSurface(window_);
    } else if (!rects_.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }
    changed_ = false;
    return true;
  }
  void WindowChanged() override { changed_ = true; }
  std::string name() const override { return "surface"; }

 private:
  // Where the picture goes in a surface of this size, and which window rows show each row.
  void Layout(SDL_Surface* surface) {
    surface_ = surface;
    width_ = surface->w;
    height_ = surface->h;
    const int shapeHeight = aspect_ ? 480 : kScreenHeight;
    // In a 1920 x 1080 surface with aspect this is min(3, 2) = 2: the picture is 1280 x 960, with
    // left_ 320 and top_ 60.
    const int scale = std::min(width_ / kScreenWidth, height_ / shapeHeight);
    if (scale >= 1) {
      drawWidth_ = kScreenWidth * scale;
      drawHeight_ = shapeHeight * scale;
    } else {
      // Smaller than one picture (a tiny screen): shrink it, keeping its shape.
      drawWidth_ = std::max(1, std::min(width_, height_ * kScreenWidth / shapeHeight));
      // Follows from the width just found: 500 x 480 without aspect gives 500 wide and 500 * 400 /
      // 640 = 312 high. The floor of 1 keeps the division by drawWidth_ below valid.
      drawHeight_ = std::max(1, std::min(height_, drawWidth_ * shapeHeight / kScreenWidth));
    }
    left_ = (width_ - drawWidth_) / 2;
    top_ = (height_ - drawHeight_) / 2;
    columns_.resize(static_cast<size_t>(drawWidth_));
    for (int x = 0; x < drawWidth_; ++x)
      columns_[static_cast<size_t>(x)] = static_cast<uint16_t>(x * kScreenWidth / drawWidth_);
    // Row y of the picture covers window rows rowStart_[y] .. rowStart_[y + 1] - 1 (none when
    // shrunk past it).
    rowStart_.resize(kScreenHeight + 1);
    // Rounds up, so neighbouring rows meet without gap or overlap and the last entry is exactly
    // drawHeight_. For 480 window rows the starts are 0, 2, 3, 4, 5, 6: the first of every five
    // picture rows is doubled.
    for (int y = 0; y <= kScreenHeight; ++y)
      rowStart_[static_cast<size_t>(y)] = (y * drawHeight_ + kScreenHeight - 1) / kScreenHeight;
    line_.resize(static_cast<size_t>(drawWidth_));
  }

  void DrawRow(SDL_Surface* surface, const uint32_t* pixels, int y) {
    const int top = rowStart_[static_cast<size_t>(y)];
    const int bottom = rowStart_[static_cast<size_t>(y) + 1];
    if (bottom <= top) return;
    const uint32_t* src = pixels + y * kScreenWidth;
    // Locals, so the loops need not reload the members after every store.
    uint32_t* line = line_.data();
    const int width = drawWidth_;
    const int scale = width / kScreenWidth;
    // Holds for every whole scale, where pixels are simply repeated; only a shrunken picture,
    // narrower than 640, needs the column table.
    if (scale >= 1 && scale * kScreenWidth == width) {
      for (int x = 0; x < kScreenWidth; ++x)
        for (int k = 0; k < scale; ++k) line[x * scale + k] = src[x];
    } else {
      const uint16_t* columns = columns_.data();
      for (int x = 0; x < width; ++x) line[x] = src[columns[x]];
    }
    auto* base = static_cast<uint8_t*>(surface->pixels);
    const int bpp = surface->format->BytesPerPixel;
    // Both formats keep red, green and blue in the same bits of a 32-bit pixel, so line_ can be
    // copied unconverted.
    const bool direct = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                        surface->format->format == SDL_PIXELFORMAT_RGB888;
    for (int row = top; row < bottom; ++row) {
      uint8_t* dst = base + static_cast<size_t>(top_ + row) * surface->pitch +
                     static_cast<size_t>(left_) * bpp;
      // Further window rows of the same picture row are copied from the one above, already in the
      // surface's format, so conversion runs once per picture row.
      if (row > top) {
        std::memcpy(dst, dst - surface->pitch, static_cast<size_t>(drawWidth_) * bpp);
      } else if (direct) {
        std::memcpy(dst, line_.data(), line_.size() * sizeof(uint32_t));
      } else {
        SDL_ConvertPixels(drawWidth_, 1, SDL_PIXELFORMAT_ARGB8888, line_.data(), drawWidth_ * 4,
                          surface->format->format, dst, surface->pitch);
      }
    }
  }

  SDL_Window* window_;
  bool aspect_;
  // Kept only to notice a new surface; SDL owns it, and it is not read through or freed here.
  SDL_Surface* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  int drawWidth_ = 0, drawHeight_ = 0, left_ = 0, top_ = 0;
  std::vector<uint16_t> columns_;
  std::vector<int> rowStart_;
  std::vector<uint32_t> line_;
  std::vector<SDL_Rect> rects_;
  std::vector<uint32_t> shown_ = std::vector<uint32_t>(kFramePixels, 0);
  std::vector<bool> rows_ = std::vector<bool>(kScreenHeight, false);
  bool changed_ = true;
};

std::unique_ptr<WindowPresenter> MakeRenderer(SDL_Window* window, bool aspect) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) return nullptr;
  SDL_Texture* texture = SDL_CreateTexture(
      renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (!texture) {
    // Leaves the window without a renderer, so Create can still fall back to its surface.
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  // SDL scales and centres this logical size in the window; a height of 480 stretches the 400 rows
  // to 4:3.
  SDL_RenderSetLogicalSize(renderer, kScreenWidth, aspect ? 480 : kScreenHeight);
  if (!aspect) SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  return std::make_unique<RendererPresenter>(renderer, texture);
}

}  // namespace

bool GlIsSoftware() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe) return true;
  // Stays true when there is no context, no glGetString or no name, so an unknown GL counts as
  // software.
  bool software = true;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (name) {
      const std::string renderer(reinterpret_cast<const char*>(name));
      software = false;
      for (const char* soft :
           {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader", "lavapipe"})
        if (renderer.find(soft) != std::string::npos) software = true;
    }
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  return software;
}

std::unique_ptr<WindowPresenter> WindowPresenter::Create(SDL_Window* window, bool aspect) {
  // A renderer the user names is the user's choice.
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  // A named driver skips the GL probe. If no renderer can be made, the surface is tried next.
  if ((named && *named) || !GlIsSoftware()) {
    if (auto renderer = MakeRenderer(window, aspect)) return renderer;
  }
  // SDL would otherwise put its own GL texture behind the window's surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Last resort: without a surface, even a renderer over software GL will do.
  if (!SDL_GetWindowSurface(window)) return MakeRenderer(window, aspect);
  return std::make_unique<SurfacePresenter>(window, aspect);
}

}  // namespace platform
