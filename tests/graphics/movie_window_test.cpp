// Where the movie window goes: by the placement code, or scaled to the
// screen with the proportions kept and the sides cut to 639 x 479.
#include <gtest/gtest.h>

#include "game/graphics/MovieWindow.h"

namespace graphics {
namespace {

using platform::Rect;

TEST(MovieWindow, Placement) {
  struct Case {
    int w, h;
    uint32_t flags;
    Rect expected;
  } cases[] = {
      {320, 240, 4 << 4, Rect::FromSize(160, 120, 320, 240)},  // centre, middle
      {320, 240, 0 << 4, Rect::FromSize(24, 24, 320, 240)},
      {320, 240, 8 << 4, Rect::FromSize(296, 216, 320, 240)},  // right, bottom
      {640, 200, 8 << 4, Rect::FromSize(0, 256, 640, 200)},    // not at -24
      {200, 480, 8 << 4, Rect::FromSize(416, 0, 200, 480)},
      {320, 240, 1, Rect::FromSize(0, 0, 640, 479)},  // 480 is cut to 479
      {320, 160, 1, Rect::FromSize(0, 80, 640, 320)},
      {320, 300, 1, Rect::FromSize(0, -60, 640, 479)},  // the height cut after centring,
      {240, 320, 1, Rect::FromSize(140, 0, 360, 479)},  // taller: centred at full height
      {300, 300, 1 | (8 << 4), Rect::FromSize(80, 0, 480, 479)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MoviePlacement(c.w, c.h, c.flags, 480), c.expected)
        << c.w << "x" << c.h << " flags " << c.flags;
}

}  // namespace
}  // namespace graphics
