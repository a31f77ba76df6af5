// The field's picture: the cached tile layer shifted while the view scrolls,
// the entering strip, tile-graphic characters, rear parts and the occupancy
// grid, checked pixel by pixel on a screen with a recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/common/Random.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/Screen.h"
#include "tests/field/FieldWorld.h"
#include "tests/graphics/FakeDevice.h"

namespace {

using namespace fieldtest;

// Tile i of set 0 is filled with colour 20 + i; figure g's frame (column c,
// row r) with 150 + 8 (g mod 8) + 2 r + c, on a transparent (0) ground with
// a one-pixel margin.
struct DrawnWorld : World {
  graphics::testing::FakeDevice device;
  graphics::Screen screen{nullptr, false, 640, 480, device};
  graphics::FieldBitmaps bitmaps;

  DrawnWorld() {
    bitmaps.fieldCache = std::make_unique<platform::Surface>(640, 480);
    bitmaps.characterSheet = std::make_unique<platform::Surface>(1024, 512);
    for (auto& s : bitmaps.tileSheets) s = std::make_unique<platform::Surface>(256, 1024);
    for (int i = 0; i < 256; ++i) {
      bitmaps.tileSheets[0]->Fill(platform::Rect::FromSize(32 * (i % 8), 32 * (i / 8), 32, 32),
                                  static_cast<uint8_t>(20 + (i % 120)));
    }
    for (int g = 0; g < 64; ++g) {
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 2; ++c) {
          bitmaps.characterSheet->Fill(
              platform::Rect::FromSize(64 * (g % 16) + 32 * c + 1, 128 * (g / 16) + 32 * r + 1, 30,
                                       30),
              static_cast<uint8_t>(150 + 8 * (g % 8) + 2 * r + c));
        }
      }
    }
    bitmaps.characterSheet->SetColorKey(0);
    for (auto& s : bitmaps.tileSheets) s->SetColorKey(0);
  }
  bool StartDrawn(int m, int x, int y) {
    const bool ok = Start(m, x, y);
    field->SetScreen(&screen, &bitmaps);
    screenState = game::ScreenState::Erased;
    field->ShowField();
    return ok;
  }
  uint8_t Back(int x, int y) { return screen.BackBuffer().At(x, y); }
};

TEST(FieldDrawing, ScrolledViewMatchesTheMapAtEveryPhase) {
  DrawnWorld w;
  w.AddMap(1, 40, 30, data::kMapLooping);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) w.SetTile(1, x, y, (x * 7 + y * 3) % 64);
  w.attributes.terrain.fill(0);
  ASSERT_TRUE(w.StartDrawn(1, 1, 2));
  w.Leader().display = field::kHidden;
  w.Pass();
  const int mapW = 40 * 32, mapH = 30 * 32;
  auto check = [&](const char* when) {
    for (int py = 0; py < 480; py += 13) {
      for (int px = 0; px < 640; px += 11) {
        const int mx = (w.field->PixelX() + px) % mapW, my = (w.field->PixelY() + py) % mapH;
        const int tile = ((mx / 32) * 7 + (my / 32) * 3) % 64;
        ASSERT_EQ(w.Back(px, py), 20 + tile) << when << " at " << px << "," << py;
      }
    }
  };
  check("entry");
  const int walk[] = {3, 3, 0, 0, 1, 1, 1, 2, 2, 2, 3};
  for (int d : walk) {
    w.Pass(d);
    for (int i = 0; i < 12 && w.Leader().command != field::kNoCommand; ++i) {
      check("mid-step");
      w.Pass();
    }
    check("after a step");
  }
  // The cache holds the tile layer of the view as it now stands.
  const platform::Surface& cache = *w.bitmaps.fieldCache;
  for (int py = 0; py < 480; py += 17)
    for (int px = 0; px < 640; px += 19) ASSERT_EQ(cache.At(px, py), w.Back(px, py));
}

TEST(FieldDrawing, TileGraphicCharacterShowsItsTileAndStandsStill) {
  DrawnWorld w;
  w.AddMap(1, 30, 20, data::kMapBounded, 1);
  field::EventPageTable pages = Pages();
  pages.SetGraphic(0, 300);
  pages.SetAnimation(0, field::kAnimSpinCw);
  w.WriteEvent(2, pages);
  w.PlaceEvent(1, 4, 3, 2);
  ASSERT_TRUE(w.StartDrawn(1, 10, 10));  // the view's origin is (1, 4)
  w.field->EnterMap(1, 5, 5);            // and now (0, 0)
  for (int i = 0; i < 30; ++i) {
    w.Pass();
    ASSERT_EQ(w.Back(4 * 32 + 5, 3 * 32 + 5), 20 + 44);
    ASSERT_EQ(w.Back(4 * 32, 3 * 32), 20 + 44);
  }
}

TEST(FieldDrawing, FiguresAnimateFaceAndLeaveTheirGroundVisible) {
  DrawnWorld w;
  w.AddMap(1, 30, 20, data::kMapBounded, 1);
  ASSERT_TRUE(w.StartDrawn(1, 5, 5));
  w.Pass();
  const int x = 5 * 32, y = 5 * 32;
  EXPECT_EQ(w.Back(x, y), 21) << "the transparent margin shows the tile";
  std::set<int> seen;
  for (int i = 0; i < 40; ++i) {
    w.Pass();
    seen.insert(w.Back(x + 10, y + 10));
  }
  // Hero 0 uses figure 0, facing down (row 2): both frames show in turn.
  EXPECT_EQ(seen, (std::set<int>{150 + 4, 150 + 5}));
  w.Step(1);
  const uint8_t right = w.Back(6 * 32 + 10, 5 * 32 + 10);
  EXPECT_TRUE(right == 150 + 2 || right == 150 + 3);
}

TEST(FieldDrawing, WagonRearPartTakesTheCellBehind) {
  DrawnWorld w;
  w.AddMap(1, 64, 64, data::kMapLooping, 1);
  field::EventPageTable pages = Pages();
  pages.SetVehicle(0, field::kWagon);
  pages.SetGraphic(0, 3 | (1 << 6));  // facing right
  w.WriteEvent(2, pages);
  // The view's origin is (57, 61) for an entry at (2, 3): column 0 is x = 57.
  w.PlaceEvent(1, 57, 63, 2);
  ASSERT_TRUE(w.StartDrawn(1, 2, 3));
  w.Pass();
  field::EventCharacter* wagon = w.field->FindEvent(2);
  ASSERT_NE(wagon, nullptr);
  EXPECT_EQ(w.field->Grid().At(1, 0, 2), wagon);
  EXPECT_EQ(w.field->Grid().At(1, -1, 2), wagon);
  // Its rear part (figure 62) is cut at the view's left edge; the front is figure 3.
  EXPECT_EQ(w.Back(10, 2 * 32 + 10) / 2 * 2, 150 + 8 * 3 + 2);
}

// A still view redraws and presents only around the figures. Two worlds run
// the same ticks (the same random draws); the second is made to redraw
// everything every tick. Back buffers and window pictures must agree
// throughout: walking townspeople, the leader standing, turning, walking and
// scrolling, a route of turns.
TEST(FieldDrawing, RedrawingOnlyAroundFiguresShowsWhatAWholeRedrawShows) {
  DrawnWorld a, b;
  auto build = [](DrawnWorld& w) {
    w.AddMap(1, 40, 30, data::kMapBounded, 1);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) w.SetTile(1, x, y, (x + 2 * y) % 9 == 0 ? 5 : 1);
    w.attributes.terrain.fill(0);
    for (int e = 0; e < 14; ++e) {
      field::EventPageTable pages = Pages();
      pages.SetMovement(0, field::kMoveRandom);
      pages.SetGraphic(0, 8 + e % 6);
      pages.SetSpeed(0, e % 3);
      pages.SetLayer(0, e % 3);
      if (e == 3) pages.SetGraphic(0, 256 + 5);  // a tile-graphic character
      if (e == 5) pages.SetVehicle(0, field::kWagon);
      w.WriteEvent(10 + e, pages);
      w.PlaceEvent(1, 2 + (e * 5) % 19, 2 + (e * 7) % 13, 10 + e);
    }
  };
  build(a);
  build(b);
  ASSERT_TRUE(a.StartDrawn(1, 10, 8));
  ASSERT_TRUE(b.StartDrawn(1, 10, 8));
  // Still, then a turn and some steps that scroll, then still again.
  std::vector<int> held(120, -1);
  const int walk[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 0};
  for (int d : walk)
    for (int i = 0; i < 5; ++i) held.push_back(d);
  held.insert(held.end(), 120, -1);
  int wholeFrames = 0;
  for (size_t t = 0; t < held.size(); ++t) {
    game::Random::Seed(static_cast<uint32_t>(1000 + t));
    a.device.events.clear();
    a.Pass(held[t]);
    game::Random::Seed(static_cast<uint32_t>(1000 + t));
    b.screen.BackBuffer().Pixels();  // counts as drawn: b redraws it all
    b.Pass(held[t]);
    // Read through const references: writable access counts as drawing.
    const platform::Surface& ab = a.screen.BackBuffer();
    const platform::Surface& bb = b.screen.BackBuffer();
    const platform::Surface& ap = a.device.primary;
    const platform::Surface& bp = b.device.primary;
    ASSERT_TRUE(std::equal(ab.Pixels(), ab.Pixels() + 640 * 480, bb.Pixels()))
        << "back buffers differ after pass " << t;
    ASSERT_TRUE(std::equal(ap.Pixels(), ap.Pixels() + 640 * 480, bp.Pixels()))
        << "window pictures differ after pass " << t;
    ASSERT_TRUE(std::equal(ab.Pixels(), ab.Pixels() + 640 * 480, ap.Pixels()))
        << "the window does not show the frame after pass " << t;
    for (const auto& e : a.device.Of(graphics::testing::DeviceEvent::Copy))
      if (e.rect == platform::Rect{0, 0, 640, 480}) ++wholeFrames;
  }
  // Most frames were not whole ones (otherwise nothing was tested).
  EXPECT_LT(wholeFrames, static_cast<int>(held.size()) / 2);
}

TEST(FieldDrawing, ErasingAndShowing) {
  DrawnWorld w;
  w.AddMap(1, 30, 20, data::kMapBounded, 1);
  w.AddMap(2, 30, 20, data::kMapBounded, 2);
  ASSERT_TRUE(w.StartDrawn(1, 5, 5));
  EXPECT_EQ(w.screenState, game::ScreenState::FieldShown);
  ASSERT_TRUE(w.field->EnterMap(2, 5, 5));
  EXPECT_EQ(w.screenState, game::ScreenState::FieldShown);
  EXPECT_EQ(w.Back(0, 0), 22);
  w.field->EraseField(0);
  EXPECT_EQ(w.screenState, game::ScreenState::Erased);
}

// After a picture on black the field comes in over a black window, not over
// the picture shown again in the field's colours.
TEST(FieldDrawing, TheFieldComesBackOverBlackAfterAPictureOnBlack) {
  for (game::ScreenState before :
       {game::ScreenState::PictureOnBlack, game::ScreenState::PictureBeforeFirstMap}) {
    DrawnWorld w;
    w.AddMap(1, 30, 20, data::kMapBounded, 1);
    ASSERT_TRUE(w.StartDrawn(1, 5, 5));
    w.screen.BackBuffer().Fill(w.screen.BackBuffer().Bounds(), 77);
    w.screen.PresentAll();
    w.screenState = before;
    // An effect that shows nothing: the window keeps what came before the
    // field's transition.
    w.state.transitionEffects[0] = 15;
    w.field->ShowField();
    EXPECT_EQ(w.screenState, game::ScreenState::FieldShown);
    int picture = 0;
    for (int y = 0; y < 480; y += 7)
      for (int x = 0; x < 640; x += 7) picture += w.device.primary.At(x, y) == 77;
    EXPECT_EQ(picture, 0) << static_cast<int>(before);
  }
}

}  // namespace
