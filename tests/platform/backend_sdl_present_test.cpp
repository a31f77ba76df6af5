// The SDL back end uploads only what changed between presents: after every
// kind of change the window must still show exactly the composed display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Display.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "tests/platform/sdl_window_fixture.h"

namespace platform {
namespace {

// Runs a series of display changes through the SDL back end and, after each, compares the window's
// pixels with a fresh full composition. A change that was missed in a partial upload shows up as a
// count of differing pixels. The steps share one display and one child window, so they build on
// each other and must run in order.
class Plain : public Window {};

class SdlPresent : public SdlWindowTest<Plain> {
 protected:
  void TearDown() override {
    // A full run has already destroyed box_ in its last step, and a run that stopped early may not
    // have created it.
    if (started_ && box_.IsCreated()) box_.Destroy();
    SdlWindowTest<Plain>::TearDown();
  }

  // Pixels where the window differs from the composed display.
  size_t Differing() {
    std::vector<uint32_t> window, composed;
    int w = 0, h = 0;
    // The size is checked first because the loop below indexes both buffers by the window's
    // length. SIZE_MAX makes the caller's comparison with 0 fail as well.
    if (!detail::ReadSdlWindowPixels(window, w, h) || w != kDisplayWidth || h != kDisplayHeight) {
      ADD_FAILURE() << "cannot read the window at scale 1 (" << w << "x" << h << ")";
      return SIZE_MAX;
    }
    GetDisplay().Compose(composed);
    size_t n = 0;
    for (size_t i = 0; i < window.size(); ++i) n += window[i] != composed[i];
    return n;
  }

  Plain box_;
};

TEST_F(SdlPresent, EveryKindOfChangeReachesTheWindow) {
  Display& d = GetDisplay();
  Surface& p = d.Primary();
  PaletteEntry entries[4] = {{0, 0, 0, 0}, {0, 0, 160, 0}, {200, 30, 30, 0}, {10, 220, 10, 0}};
  d.SetPalette(0, 4, entries);
  p.Fill(p.Bounds(), 1);
  d.MarkAllDirty();
  Pump(50);
  // Later steps mean nothing unless the first full picture is right, so a mismatch here ends the
  // test.
  ASSERT_EQ(Differing(), 0u);

  struct Step {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"a strip of the picture",
       [&] {
         p.Fill({0, 200, 640, 232}, 2);
         d.MarkAllDirty();
       }},
      {"one pixel in a whole blit",
       [&] {
         p.Fill({639, 479, 640, 480}, 3);
         d.MarkAllDirty();
       }},
      {"two distant areas",
       [&] {
         p.Fill({0, 0, 8, 8}, 3);
         d.MarkDirty({0, 0, 8, 8});
         p.Fill({600, 400, 640, 480}, 2);
         d.MarkDirty({600, 400, 640, 480});
       }},
      {"a window appears",
       [&] {
         // Inside a lambda ASSERT_TRUE leaves only this step; the loop still goes on to the next.
         ASSERT_TRUE(box_.Create(&root_, {100, 100, 300, 200}, WS_CHILD | WS_VISIBLE | WS_BORDER));
         box_.GetCanvas().FillRgb(box_.GetCanvas().Bounds(), {255, 255, 255});
         box_.CanvasChanged();
       }},
      {"the window draws",
       [&] {
         box_.GetCanvas().FillRgb({10, 10, 50, 20}, {0, 0, 0});
         box_.CanvasChanged();
       }},
      {"the window moves",
       [&] {
         // The old and new places do not overlap: the picture must return at one and the box
         // appear at the other.
         box_.Move({300, 250, 500, 350});
       }},
      {"the picture changes under it",
       [&] {
         // This fill runs partly beneath the box, which must stay on top.
         p.Fill({250, 240, 450, 300}, 2);
         d.MarkAllDirty();
       }},
      {"the palette changes",
       [&] {
         // No pixel index changes and nothing is marked dirty here, yet areas filled with entry 2
         // must change colour.
         const PaletteEntry c{90, 90, 0, 0};
         d.SetPalette(2, 1, &c);
       }},
      {"the window goes", [&] { box_.Destroy(); }},
  };
  for (const Step& s : steps) {
    s.act();
    Pump(40);  // presented by the back end as the game would see it
    EXPECT_EQ(Differing(), 0u) << s.what;
  }
}

}  // namespace
}  // namespace platform
