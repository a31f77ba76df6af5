#include <gtest/gtest.h>

#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/window/InputSink.h"
#include "window_fake_backend.h"

using namespace platform;

TEST(WindowSmoke, LinksAndPaints) {
  kvtest::FakeBackend backend;
  Window root;
  ASSERT_TRUE(root.Create(nullptr, {0, 0, 640, 480}, WS_VISIBLE | WS_PICTURE));
  EXPECT_TRUE(PumpMessages());
  EXPECT_TRUE(root.InvalidRect().Empty());
}
