// The star field: respawns and their cursor, the bound tests, drawing and erasing by colour.
#include <ostream>
#include <vector>

#include "effects/star_field.h"
#include "platform/pc.h"
#include "tests/screen/screen_fixture.h"

using namespace effects;

namespace {

class StarFieldTest : public ScreenFixture {
 protected:
  StarFieldTest() {
    // Every star sits still in the middle of the drawing area, far away.
    for (int i = 0; i < kStarCount; ++i) {
      StarX[i] = 0;
      StarY[i] = 0;
      StarZ[i] = 400;
    }
    for (int j = 0; j < kRespawnEntries - 1; ++j)
      RespawnTable[j] = static_cast<int16_t>(100 * (j + 1));
  }
};

struct BoundCase {
  const char* name;
  int16_t x, y, z;  // star 0 before the step (z is decremented first)
  int respawns;
};
void PrintTo(const BoundCase& c, std::ostream* out) {
  *out << c.name;
}

class StarBounds : public StarFieldTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(StarBounds, EachBoundTestSeesTheRespawnOfTheOneBefore) {
  const BoundCase c = GetParam();
  StarX[0] = c.x;
  StarY[0] = c.y;
  StarZ[0] = c.z;
  RespawnCursor = 10;
  StarFieldStep();
  EXPECT_EQ(RespawnCursor, 10 + c.respawns);
  if (c.respawns > 0) {
    EXPECT_EQ(StarZ[0], 512);
    EXPECT_EQ(OldX[0], 639);
    EXPECT_EQ(OldY[0], 400);
    EXPECT_EQ(Pixel(639, 400), 0);  // drawn in colour 0 just below the picture
  }
}

// With z = 11 the depth after the step is 10, so x = 10 * (screen x - 320).
INSTANTIATE_TEST_SUITE_P(Cases, StarBounds,
                         ::testing::Values(BoundCase{"Inside", 0, 0, 11, 0},
                                           BoundCase{"LeftOfFour", -3180, 0, 11, 3},  // x = 2
                                           BoundCase{"NegativeX", -3300, 0, 11,
                                                     2},  // x wraps to 65535
                                           BoundCase{"RightOf636", 3170, 0, 11, 2},      // x = 637
                                           BoundCase{"AboveRow100", 0, -1510, 11, 2},    // y = 99
                                           BoundCase{"BelowRow399", 0, 1500, 11, 1},     // y = 400
                                           BoundCase{"EdgesInside", -3160, 1490, 11, 0}  // (4, 399)
                                           ),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(StarFieldTest, DepthOneProjectsToTheWorldPositionAndDepthZeroRespawns) {
  StarX[0] = 37;
  StarY[0] = -20;
  StarZ[0] = 2;
  StarZ[1] = 1;
  RespawnCursor = 4;
  StarFieldStep();
  EXPECT_EQ(ScreenX[0], 357);
  EXPECT_EQ(ScreenY[0], 230);
  EXPECT_EQ(Pixel(357, 230), 216);
  // Star 1 came back at depth 512 with entries 5 and 6 (600 and 700) and is drawn at once.
  EXPECT_EQ(RespawnCursor, 5);
  EXPECT_EQ(StarZ[1], 512);
  EXPECT_EQ(ScreenX[1], 320 + 600 / 512);
  EXPECT_EQ(ScreenY[1], 250 + 700 / 512);
  EXPECT_EQ(Pixel(ScreenX[1], ScreenY[1]), 248);
}

TEST_F(StarFieldTest, RespawnCursorWrapsAfter1001WhoseVerticalValueIsZero) {
  RespawnCursor = 1000;
  RespawnStar(3);
  EXPECT_EQ(RespawnCursor, 1001);
  EXPECT_EQ(StarX[3], RespawnTable[1001]);
  EXPECT_EQ(StarY[3], 0);
  EXPECT_EQ(StarColour, 0);
  RespawnStar(3);
  EXPECT_EQ(RespawnCursor, 0);
  EXPECT_EQ(StarX[3], RespawnTable[0]);
  EXPECT_EQ(StarY[3], RespawnTable[1]);
}

TEST_F(StarFieldTest, FirstStepTestsPixelZeroZeroAndErasesOnlyStarColours) {
  Pixel(0, 0) = 100;
  StarFieldStep();
  EXPECT_EQ(Pixel(0, 0), 100);
  // A fresh field: the old positions are (0, 0) again.
  for (int i = 0; i < kStarCount; ++i) OldX[i] = OldY[i] = 0;
  Pixel(0, 0) = 230;
  StarFieldStep();
  EXPECT_EQ(Pixel(0, 0), 0);
}

TEST_F(StarFieldTest, StarsPassBehindTextColoursAndLeaveThemAlone) {
  // All stars project to (320, 250) at depth 399.
  Pixel(320, 250) = 207;
  StarFieldStep();
  EXPECT_EQ(Pixel(320, 250), 207);
  EXPECT_EQ(OldX[0], 320);
  EXPECT_EQ(OldY[0], 250);
  StarFieldStep();
  EXPECT_EQ(Pixel(320, 250), 207);
}

TEST_F(StarFieldTest, StarsDrawOverOtherColoursAndEraseToZero) {
  Pixel(320, 250) = 150;
  StarFieldStep();
  EXPECT_EQ(Pixel(320, 250), 399 / 16 + 216);
  EraseStars();
  EXPECT_EQ(Pixel(320, 250), 0);
  // Tables unchanged: the next step erases nothing and draws again.
  EXPECT_EQ(OldX[0], 320);
  StarFieldStep();
  EXPECT_EQ(Pixel(320, 250), 398 / 16 + 216);
}

TEST_F(StarFieldTest, StarsNeverLeaveTheDrawingAreaOverManyFrames) {
  pc::RandomizeFromClock();
  SetUpStarField();
  for (int frame = 0; frame < 600; ++frame) {
    StarFieldStep();
    for (int i = 0; i < kStarCount; ++i) {
      const bool parked = OldX[i] == 639 && OldY[i] == 400;
      ASSERT_TRUE(parked || (OldX[i] >= 4 && OldX[i] <= 636 && OldY[i] >= 100 && OldY[i] <= 399))
          << "star " << i << " at " << OldX[i] << "," << OldY[i];
      ASSERT_GE(StarZ[i], 1);
      ASSERT_LE(StarZ[i], 512);
    }
  }
  for (uint32_t a = 0; a < 640 * 100; ++a) ASSERT_EQ(Linear(a), 0);
}

TEST_F(StarFieldTest, SetUpDrawsItsValuesInTheGivenOrderOfCalls) {
  platform::MachineConfig config = HeadlessConfig();
  config.seed = 1234;
  std::vector<uint32_t> draws;
  {
    platform::Machine twin(config);
    platform::MachineScope twinScope(twin);
    pc::RandomizeFromClock();
    for (int i = 0; i < kStarCount; ++i) {
      draws.push_back(pc::Random(1280));
      draws.push_back(pc::Random(800));
      draws.push_back(pc::Random(510));
    }
    for (int j = 0; j <= 1000; j += 2) {
      draws.push_back(pc::Random(2560));
      draws.push_back(pc::Random(1600));
    }
  }
  platform::Machine seeded(config);
  platform::MachineScope seededScope(seeded);
  pc::RandomizeFromClock();
  RespawnTable[1002] = 0;
  SetUpStarField();
  size_t k = 0;
  for (int i = 0; i < kStarCount; ++i) {
    ASSERT_EQ(StarX[i], static_cast<int16_t>((static_cast<int>(draws[k++]) - 640) * 100));
    ASSERT_EQ(StarY[i], static_cast<int16_t>((static_cast<int>(draws[k++]) - 400) * 100));
    ASSERT_EQ(StarZ[i], static_cast<int16_t>(draws[k++] + 1));
  }
  for (int j = 0; j <= 1000; j += 2) {
    ASSERT_EQ(RespawnTable[j], static_cast<int16_t>((static_cast<int>(draws[k++]) - 1280) * 100));
    ASSERT_EQ(RespawnTable[j + 1],
              static_cast<int16_t>((static_cast<int>(draws[k++]) - 800) * 100));
  }
  EXPECT_EQ(RespawnTable[1002], 0);
}

}  // namespace
