// The key and pointer state queries gather input from the back end without
// asking it more than once per millisecond, and the SDL back end's mapping of
// a changed display area to the window pixels that show it.
#include <gtest/gtest.h>

#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/window/InputSink.h"
#include "window_fake_backend.h"

namespace platform {
namespace {

TEST(InputStatePolling, OncePerMillisecondButAtOnceForAHeldKey) {
  kvtest::FakeBackend backend;
  // Many queries and looks for messages in one millisecond: one poll.
  Message m;
  for (int vk : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_SHIFT}) IsKeyDown(vk);
  GetAsyncKeyState(VK_SPACE);
  CursorPos();
  PeekMessage(m, nullptr, 0, 0, false);
  PumpMessages();
  EXPECT_EQ(backend.polls, 1);
  // A wait the back end ended for input: asked again at once.
  detail::ForgetInputPoll();
  PeekMessage(m, nullptr, 0, 0, false);
  EXPECT_EQ(backend.polls, 2);
  backend.polls = 1;
  // Input that comes meanwhile is seen once the clock moves on.
  backend.Later([] { detail::InputKey(VK_RETURN, true); });
  EXPECT_FALSE(IsKeyDown(VK_RETURN));
  ++backend.now;
  EXPECT_TRUE(IsKeyDown(VK_RETURN));
  EXPECT_EQ(backend.polls, 2);
  // A held key is asked again at once: its release is not a millisecond late.
  backend.Later([] { detail::InputKey(VK_RETURN, false); });
  EXPECT_FALSE(IsKeyDown(VK_RETURN));
  EXPECT_EQ(backend.polls, 3);
  // A back end put in place at the same tick is asked afresh.
  backend.now = 1000;
  kvtest::FakeBackend other;
  other.now = 1000;
  CursorPos();
  EXPECT_EQ(other.polls, 1);
}

TEST(SdlPresentArea, DisplayAreasMapToTheWindowPixelsThatShowThem) {
  struct Case {
    const char* what;
    Rect area, box, expected;
  } cases[] = {
      {"unscaled, exactly the area", {10, 20, 30, 40}, {0, 0, 640, 480}, {10, 20, 30, 40}},
      {"unscaled inside bars", {0, 0, 640, 480}, {100, 50, 740, 530}, {100, 50, 740, 530}},
      {"doubled, one display pixel more all round",
       {10, 20, 30, 40},
       {0, 0, 1280, 960},
       {18, 38, 62, 82}},
      {"letterboxed 2.25x, clipped at the corner",
       {639, 479, 640, 480},
       {240, 0, 1680, 1080},
       {1675, 1075, 1680, 1080}},
      {"the whole display fills the box",
       {0, 0, 640, 480},
       {240, 0, 1680, 1080},
       {240, 0, 1680, 1080}},
      {"nothing changed", {}, {0, 0, 1280, 960}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(detail::WindowAreaOfDisplayArea(c.area, c.box), c.expected);
  }
}

}  // namespace
}  // namespace platform
