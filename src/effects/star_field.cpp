// The star field. Positions and depths are 16-bit quantities that wrap, and the bound tests
// compare unsigned, so a star that projects to a negative position counts as far off-screen.
#include "effects/star_field.h"

#include "platform/pc.h"
#include "screen/screen.h"

namespace effects {

int16_t StarX[kStarCount] = {};
int16_t StarY[kStarCount] = {};
int16_t StarZ[kStarCount] = {};
uint16_t ScreenX[kStarCount] = {};
uint16_t ScreenY[kStarCount] = {};
uint16_t OldX[kStarCount] = {};
uint16_t OldY[kStarCount] = {};
int16_t RespawnTable[kRespawnEntries] = {};
uint16_t RespawnCursor = 0;
uint8_t StarColour = 0;

namespace {
constexpr int16_t kVanishX = 320;
constexpr int16_t kVanishY = 250;
constexpr int16_t kFarthest = 512;
constexpr uint16_t kLeft = 4, kRight = 636, kTop = 100, kBottom = 399;
constexpr uint8_t kNearestStarColour = 216, kFarthestStarColour = 248;
constexpr uint8_t kFirstTextColour = 200, kLastTextColour = 215;

int16_t Wrap16(int32_t v) {
  return static_cast<int16_t>(static_cast<uint16_t>(v));
}

// A uniform value in -half .. half-1, scaled by 100 with 16-bit wrap-around.
int16_t ScaledRandom(uint32_t span) {
  return Wrap16((static_cast<int32_t>(pc::Random(span)) - static_cast<int32_t>(span / 2)) * 100);
}

// A read and a write of one pixel: the byte is found (and its bank selected) once.
void EraseStar(int i) {
  uint8_t* pixel = screen::PixelInWindow(OldX[i], OldY[i]);
  if (pixel && *pixel >= kNearestStarColour && *pixel <= kFarthestStarColour) *pixel = 0;
}

// The window as the step sees it: the selected bank and the bytes it shows, kept in locals
// between bank switches (every store through a pixel would otherwise reload them). It selects
// banks exactly as screen::PixelInWindow does.
class StarWindow {
 public:
  uint8_t* Pixel(uint16_t x, uint16_t y) {
    const uint32_t linear = uint32_t{screen::kScreenWidth} * y + x;
    const uint32_t bank = linear >> 16;
    if (bank >= screen::kVideoBanks) return nullptr;
    if (bank != bank_) {
      screen::SelectBank(static_cast<uint8_t>(bank));
      bank_ = bank;
      view_ = pc::VideoWindow();
    }
    return view_ ? view_ + static_cast<uint16_t>(linear) : nullptr;
  }

 private:
  uint32_t bank_ = screen::CurrentBank;
  uint8_t* view_ = pc::VideoWindow();
};

uint16_t Project(int16_t world, int16_t depth, int16_t centre) {
  // C++ division truncates towards zero, as the 16-bit signed division does.
  return static_cast<uint16_t>(world / depth + centre);
}
}  // namespace

void SetUpStarField() {
  for (int i = 0; i < kStarCount; ++i) {
    StarX[i] = ScaledRandom(1280);
    StarY[i] = ScaledRandom(800);
    StarZ[i] = static_cast<int16_t>(pc::Random(510) + 1);
  }
  for (int j = 0; j <= 1000; j += 2) {
    RespawnTable[j] = ScaledRandom(2560);
    RespawnTable[j + 1] = ScaledRandom(1600);
  }
}

void RespawnStar(int i) {
  if (RespawnCursor > 1000)
    RespawnCursor = 0;
  else
    ++RespawnCursor;
  // The cursor never passes 1,001, so cursor + 1 stays inside the table; at 1,001 the vertical
  // value is the never-written last entry, 0.
  StarX[i] = RespawnTable[RespawnCursor];
  StarY[i] = RespawnTable[RespawnCursor + 1];
  StarZ[i] = kFarthest;
  ScreenX[i] = 639;
  ScreenY[i] = 400;
  StarColour = 0;
}

void StarFieldStep() {
  StarWindow window;
  for (int i = 0; i < kStarCount; ++i) {
    int16_t depth = static_cast<int16_t>(StarZ[i] - 1);
    StarZ[i] = depth;
    if (depth < 1) {
      RespawnStar(i);
      depth = StarZ[i];
    }

    uint16_t x = Project(StarX[i], depth, kVanishX);
    uint16_t y = Project(StarY[i], depth, kVanishY);
    uint8_t colour = static_cast<uint8_t>(depth / 16 + kNearestStarColour);
    ScreenX[i] = x;
    ScreenY[i] = y;
    StarColour = colour;

    // Each test sees the result of the ones before: a respawn parks the star at (639, 400),
    // which the later tests catch again.
    if (x < kLeft || x > kRight || y < kTop || y > kBottom) {
      if (ScreenX[i] < kLeft) RespawnStar(i);
      if (ScreenX[i] > kRight) RespawnStar(i);
      if (ScreenY[i] < kTop) RespawnStar(i);
      if (ScreenY[i] > kBottom) RespawnStar(i);
      x = ScreenX[i];
      y = ScreenY[i];
      colour = StarColour;
    }

    // The erase of the last pixel comes first, then the draw, each selecting its bank; a star
    // that stays on its pixel selects it once, and its erase and draw leave what they would
    // one after the other: text stays, anything else becomes the star.
    const uint16_t oldX = OldX[i];
    const uint16_t oldY = OldY[i];
    if (x != oldX || y != oldY) {
      if (uint8_t* old = window.Pixel(oldX, oldY);
          old && *old >= kNearestStarColour && *old <= kFarthestStarColour)
        *old = 0;
    }
    if (uint8_t* pixel = window.Pixel(x, y);
        pixel && (*pixel < kFirstTextColour || *pixel > kLastTextColour))
      *pixel = colour;

    OldX[i] = x;
    OldY[i] = y;
  }
}

void EraseStars() {
  for (int i = 0; i < kStarCount; ++i) EraseStar(i);
}

void NextFrameKey(uint8_t& scan, uint8_t& character) {
  StarFieldStep();
  screen::WaitRetrace();
  screen::PollKey(scan, character);
}

}  // namespace effects
