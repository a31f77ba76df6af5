#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/window/InputSink.h"
#include "window_fake_backend.h"

using namespace platform;

namespace {

struct Received {
  std::string window;
  uint32_t id;
  uintptr_t wparam;
  intptr_t lparam;
};

std::vector<Received> g_log;

// Records every message it gets; a test may hook one message id.
class Recorder : public Window {
 public:
  explicit Recorder(std::string name) : name_(std::move(name)) {}
  std::function<void(Recorder&, uint32_t, uintptr_t, intptr_t)> hook;
  std::function<void(Canvas&, const Rect&)> paint;
  std::vector<Rect> paints;

  intptr_t WindowProc(uint32_t msg, uintptr_t wp, intptr_t lp) override {
    g_log.push_back({name_, msg, wp, lp});
    if (hook) {
      auto h = hook;  // the hook may replace itself
      h(*this, msg, wp, lp);
      return 0;
    }
    return DefWindowProc(msg, wp, lp);
  }

 protected:
  void OnPaint(Canvas& canvas, const Rect& invalid) override {
    paints.push_back(invalid);
    if (paint) paint(canvas, invalid);
  }

 private:
  std::string name_;
};

std::vector<std::string> Names(uint32_t id) {
  std::vector<std::string> out;
  for (const Received& r : g_log)
    if (r.id == id) out.push_back(r.window);
  return out;
}

const Received* Last(uint32_t id) {
  for (size_t i = g_log.size(); i-- > 0;)
    if (g_log[i].id == id) return &g_log[i];
  return nullptr;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    ASSERT_TRUE(root.Create(nullptr, {0, 0, 640, 480}, WS_VISIBLE | WS_PICTURE));
    // The game window covers the display; toolkit windows are its children.
    ASSERT_TRUE(game.Create(&root, {0, 0, 640, 480}, WS_CHILD | WS_VISIBLE | WS_PICTURE));
    PumpMessages();
    g_log.clear();
  }
  kvtest::FakeBackend backend;
  Recorder root{"root"};
  Recorder game{"game"};
};

}  // namespace

TEST_F(WindowTest, HitTestingFollowsZOrderVisibilityAndFrames) {
  Recorder low("low"), high("high"), inner("inner");
  ASSERT_TRUE(low.Create(&game, {100, 100, 300, 300}, WS_CHILD | WS_VISIBLE | WS_DLGFRAME));
  ASSERT_TRUE(high.Create(&game, {200, 200, 400, 400}, WS_CHILD | WS_VISIBLE));
  ASSERT_TRUE(inner.Create(&low, {0, 0, 20, 20}, WS_CHILD | WS_VISIBLE));
  EXPECT_EQ(low.ClientOrigin(), (Point{103, 103}));
  EXPECT_EQ(low.ClientRect(), (Rect{0, 0, 194, 194}));

  struct Case {
    Point p;
    Window* expected;
  } cases[] = {
      {{150, 150}, &low},   {{250, 250}, &high}, {{350, 350}, &high}, {{50, 50}, &game},
      {{105, 105}, &inner}, {{101, 101}, &low},  // in the frame: the frame's owner, not the child
      {{123, 123}, &low},                        // just past inner (its right edge is exclusive)
  };
  for (const Case& c : cases) EXPECT_EQ(root.HitTest(c.p), c.expected) << c.p.x << "," << c.p.y;

  low.BringToTop();
  EXPECT_EQ(root.HitTest({250, 250}), &low);
  low.Show(false);
  EXPECT_EQ(root.HitTest({250, 250}), &high);
  EXPECT_EQ(root.HitTest({105, 105}), &game);  // a hidden parent hides its children
  EXPECT_EQ(root.HitTest({700, 10}), nullptr);
}

TEST_F(WindowTest, MouseGoesToTheWindowUnderItUnlessCaptured) {
  Recorder a("a"), b("b");
  ASSERT_TRUE(a.Create(&game, {100, 100, 200, 200}, WS_CHILD | WS_VISIBLE | WS_DLGFRAME));
  ASSERT_TRUE(b.Create(&game, {150, 150, 250, 250}, WS_CHILD | WS_VISIBLE));
  PumpMessages();
  g_log.clear();

  detail::InputKey(VK_SHIFT, true);
  detail::InputMouseButton(0, true, 120, 130);
  detail::InputMouseMove(160, 170);
  PumpMessages();
  const Received* down = Last(WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->window, "a");
  EXPECT_EQ(LParamX(down->lparam), 120 - 103);  // client coordinates, inside the frame
  EXPECT_EQ(LParamY(down->lparam), 130 - 103);
  EXPECT_EQ(down->wparam, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(Last(WM_MOUSEMOVE)->window, "b");

  // Captured: everything goes to a, even far outside it, in a's coordinates.
  a.SetCapture();
  detail::InputMouseMove(10, 5);
  detail::InputMouseButton(0, false, 10, 5);
  PumpMessages();
  EXPECT_EQ(Last(WM_MOUSEMOVE)->window, "a");
  EXPECT_EQ(LParamX(Last(WM_MOUSEMOVE)->lparam), 10 - 103);
  EXPECT_EQ(Last(WM_LBUTTONUP)->window, "a");
  EXPECT_EQ(Last(WM_LBUTTONUP)->wparam, MK_SHIFT);
  ReleaseCapture();

  // A disabled window gets no mouse input: it falls to what lies below.
  b.Enable(false);
  detail::InputMouseButton(1, true, 160, 160, false);
  detail::InputMouseButton(0, true, 230, 230, true);
  PumpMessages();
  EXPECT_EQ(Last(WM_RBUTTONDOWN)->window, "a");
  EXPECT_EQ(Last(WM_LBUTTONDBLCLK)->window, "game");
  EXPECT_EQ(CursorPos(), (Point{230, 230}));
}

TEST_F(WindowTest, KeysGoToTheFocusWindowAndFallBack) {
  auto child = std::make_unique<Recorder>("child");
  ASSERT_TRUE(child->Create(&game, {0, 0, 10, 10}, WS_CHILD | WS_VISIBLE));
  detail::InputKey('A', true);
  PumpMessages();
  EXPECT_EQ(Last(WM_KEYDOWN)->window, "root");  // nothing focused yet

  game.SetFocus();
  child->SetFocus();
  EXPECT_EQ(Names(WM_KILLFOCUS), std::vector<std::string>{"game"});
  detail::InputKey(VK_RETURN, true);
  PumpMessages();
  EXPECT_EQ(Last(WM_KEYDOWN)->window, "child");
  EXPECT_EQ(Last(WM_KEYDOWN)->wparam, uintptr_t(VK_RETURN));

  child.reset();  // the focused window goes away: focus returns to the one before
  EXPECT_EQ(FocusWindow(), &game);
  detail::InputKey(VK_RETURN, false);
  PumpMessages();
  EXPECT_EQ(Last(WM_KEYUP)->window, "game");
  EXPECT_NE(Last(WM_KEYUP)->lparam & (intptr_t(1) << 31), 0);
}

TEST_F(WindowTest, AsyncKeyStateReportsHeldAndPressedSinceLastQuery) {
  EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
  detail::InputKey(VK_SPACE, true);
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_SPACE)), 0x8001);
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_SPACE)),
            0x8000);  // pressed bit cleared by the query
  detail::InputKey(VK_SPACE, false);
  EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
  // A tap between two queries still shows as pressed.
  detail::InputKey(VK_UP, true);
  detail::InputKey(VK_UP, false);
  EXPECT_EQ(GetAsyncKeyState(VK_UP), 1);
  EXPECT_FALSE(IsKeyDown(VK_UP));
  detail::InputKey(VK_LEFT, true);
  detail::InputReleaseAllKeys();
  EXPECT_FALSE(IsKeyDown(VK_LEFT));
  // A busy wait for a key to be let go sees the release without pumping.
  detail::InputKey(VK_ESCAPE, true);
  backend.Later([] { detail::InputKey(VK_ESCAPE, false); });
  int spins = 0;
  while (GetAsyncKeyState(VK_ESCAPE) & 0x8000) ASSERT_LT(++spins, 10);
  EXPECT_EQ(GetAsyncKeyState(-1), 0);
  EXPECT_EQ(GetAsyncKeyState(4096), 0);
}

TEST_F(WindowTest, PaintComesAfterPostedMessagesAndOnlyForTheInvalidPart) {
  Recorder w("w");
  ASSERT_TRUE(w.Create(&game, {10, 10, 110, 60}, WS_CHILD | WS_VISIBLE));
  PumpMessages();
  ASSERT_EQ(w.paints.size(), 1u);
  EXPECT_EQ(w.paints[0], (Rect{0, 0, 100, 50}));

  const Rect part{5, 5, 20, 20};
  w.Invalidate(&part);
  PostMessage(&w, WM_USER + 1);
  g_log.clear();
  PumpMessages();
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0].id, WM_USER + 1);
  EXPECT_EQ(g_log[1].id, WM_PAINT);
  EXPECT_EQ(w.paints.back(), part);

  // A paint handler that draws outside its invalid part is clipped to it.
  w.paint = [](Canvas& c, const Rect&) { c.FillRgb(c.Bounds(), {1, 2, 3}); };
  const Rect corner{0, 0, 2, 2};
  w.Invalidate(&corner);
  w.Update();
  EXPECT_EQ(w.GetCanvas().At(1, 1), RgbPixel({1, 2, 3}));
  EXPECT_EQ(w.GetCanvas().At(2, 2), kTransparent);
  EXPECT_TRUE(w.InvalidRect().Empty());
  EXPECT_GT(backend.presents, 0);

  // Inside a dispatched paint the handler still sees the region it paints,
  // while the window no longer counts as invalid.
  Rect seen{};
  bool paintAgain = false;
  game.hook = [&](Recorder& self, uint32_t msg, uintptr_t, intptr_t) {
    if (msg != WM_PAINT) return;
    seen = self.InvalidRect();
    Message m;
    paintAgain = PeekMessage(m, &self, WM_PAINT, WM_PAINT, false);
    self.Validate();
  };
  const Rect strip{0, 100, 640, 120};
  game.Invalidate(&strip);
  PumpMessages();
  EXPECT_EQ(seen, strip);
  EXPECT_FALSE(paintAgain);
  EXPECT_TRUE(game.InvalidRect().Empty());

  // What a child covered is invalid in its parent once the child is hidden,
  // moved or destroyed, so the game window presents its picture there.
  seen = {};
  w.Show(false);
  PumpMessages();
  EXPECT_EQ(seen, (Rect{10, 10, 110, 60}));
  w.Show(true);
  w.Move({200, 10, 300, 60});
  PumpMessages();
  EXPECT_EQ(seen, (Rect{10, 10, 110, 60}));
  game.hook = nullptr;

  // Hidden windows are not painted until shown.
  w.Show(false);
  w.Invalidate();
  const size_t before = w.paints.size();
  PumpMessages();
  EXPECT_EQ(w.paints.size(), before);
  w.Show(true);
  PumpMessages();
  EXPECT_EQ(w.paints.size(), before + 1);
}

TEST_F(WindowTest, TheWholeGameRunsInsideAPaintThatPumps) {
  // The game window's first paint runs the game: it pumps, other windows are
  // created and painted, and its own paint does not come back while it runs.
  int depth = 0, maxDepth = 0;
  Recorder child("child");
  game.hook = [&](Recorder& self, uint32_t msg, uintptr_t wp, intptr_t lp) {
    if (msg != WM_PAINT) {
      self.DefWindowProc(msg, wp, lp);
      return;
    }
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    if (!child.IsCreated()) {
      ASSERT_TRUE(child.Create(&self, {0, 0, 50, 50}, WS_CHILD | WS_VISIBLE));
      for (int i = 0; i < 5; ++i) PumpMessages();
    }
    --depth;
  };
  game.Invalidate();
  PumpMessages();
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(child.paints.size(), 1u);
}

TEST_F(WindowTest, HandlerThatPumpsAndDestroysItsOwnWindow) {
  // The nested message destroys the window (first variant) or frees the
  // object outright (second) while the outer handler of it is still running.
  for (bool freeInside : {false, true}) {
    g_log.clear();
    auto* victim = new Recorder("victim");
    ASSERT_TRUE(victim->Create(&game, {0, 0, 50, 50}, WS_CHILD | WS_VISIBLE));
    victim->SetFocus();
    victim->SetCapture();
    victim->SetTimer(1, 10);
    victim->hook = [freeInside](Recorder& self, uint32_t msg, uintptr_t, intptr_t) {
      if (msg == WM_USER + 1) {
        PostMessage(&self, WM_USER + 2);
        PostMessage(&self, WM_USER + 3);  // must never arrive
        PumpMessages();
        if (!freeInside) delete &self;  // still alive here: free it on the way out
      } else if (msg == WM_USER + 2) {
        if (freeInside)
          delete &self;
        else
          self.Destroy();
      }
    };
    PostMessage(victim, WM_USER + 1);
    PostMessage(&game, WM_USER + 9);
    backend.now += 100;
    EXPECT_TRUE(PumpMessages());
    EXPECT_TRUE(Names(WM_USER + 3).empty());
    EXPECT_EQ(Names(WM_USER + 9), std::vector<std::string>{"game"});
    if (!freeInside) {
      EXPECT_EQ(Names(WM_DESTROY), std::vector<std::string>{"victim"});
    }
    EXPECT_EQ(FocusWindow(), nullptr);
    EXPECT_EQ(CaptureWindow(), nullptr);
    EXPECT_EQ(game.Children().size(), 0u);
    backend.now += 100;
    EXPECT_TRUE(PumpMessages());  // its timer is gone too
    EXPECT_TRUE(Names(WM_TIMER).empty());
  }
}

TEST_F(WindowTest, DestroyTakesChildrenFirstAndDropsTheirMessages) {
  Recorder parent("parent"), kid("kid");
  ASSERT_TRUE(parent.Create(&game, {0, 0, 100, 100}, WS_CHILD | WS_VISIBLE));
  ASSERT_TRUE(kid.Create(&parent, {0, 0, 10, 10}, WS_CHILD | WS_VISIBLE));
  kid.SetCapture();
  PostMessage(&kid, WM_USER + 5);
  PostMessage(&parent, WM_USER + 5);
  parent.Destroy();
  EXPECT_EQ(Names(WM_DESTROY), (std::vector<std::string>{"kid", "parent"}));
  EXPECT_EQ(game.InvalidRect(), (Rect{0, 0, 100, 100}));  // uncovered
  EXPECT_FALSE(kid.IsCreated());
  EXPECT_EQ(CaptureWindow(), nullptr);
  PumpMessages();
  EXPECT_TRUE(Names(WM_USER + 5).empty());
  // Messages to a window that is no longer created are dropped by dispatch.
  EXPECT_EQ(DispatchMessage({&parent, WM_USER + 6, 0, 0, 0}), 0);
  EXPECT_TRUE(Names(WM_USER + 6).empty());
}

TEST_F(WindowTest, TimersFireAtTheirPeriodOnTheClock) {
  game.SetTimer(7, 100);
  backend.now += 99;
  PumpMessages();
  EXPECT_TRUE(Names(WM_TIMER).empty());
  backend.now += 1;
  PumpMessages();
  ASSERT_EQ(Names(WM_TIMER).size(), 1u);
  EXPECT_EQ(Last(WM_TIMER)->wparam, 7u);
  // Late by several periods: one message, and the next a period later.
  backend.now += 450;
  PumpMessages();
  EXPECT_EQ(Names(WM_TIMER).size(), 2u);
  backend.now += 99;
  PumpMessages();
  EXPECT_EQ(Names(WM_TIMER).size(), 2u);
  backend.now += 1;
  PumpMessages();
  EXPECT_EQ(Names(WM_TIMER).size(), 3u);
  game.KillTimer(7);
  backend.now += 1000;
  PumpMessages();
  EXPECT_EQ(Names(WM_TIMER).size(), 3u);
}

TEST_F(WindowTest, WaitMessageWaitsOnlyWhenNothingIsDue) {
  const int waits = backend.waits;
  PostMessage(&game, WM_USER);
  WaitMessage();
  EXPECT_EQ(backend.waits, waits);  // a message waits already
  PumpMessages();
  game.SetTimer(1, 30);
  WaitMessage();  // nothing waits: the back end waits until the timer is due
  EXPECT_EQ(backend.waits, waits + 1);
  Message m;
  ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, true));
  EXPECT_EQ(m.id, WM_TIMER);
}

TEST_F(WindowTest, QuitEndsThePumpAfterTheMessagesBeforeIt) {
  PostMessage(&game, WM_USER + 1);
  PostQuitMessage(3);
  PostMessage(&game, WM_USER + 2);
  EXPECT_TRUE(QuitPosted());
  EXPECT_FALSE(PumpMessages());
  EXPECT_EQ(Names(WM_USER + 1).size(), 1u);
  EXPECT_EQ(Names(WM_USER + 2).size(), 1u);  // posted messages come before the quit
  EXPECT_EQ(QuitExitCode(), 3);
  EXPECT_TRUE(PumpMessages());  // taken once
  EXPECT_TRUE(QuitPosted());
}

TEST_F(WindowTest, PeekFiltersAndRemoveMessagesDrops) {
  Recorder other("other");
  ASSERT_TRUE(other.Create(&game, {0, 0, 10, 10}, WS_CHILD | WS_VISIBLE));
  PumpMessages();
  PostMessage(&game, WM_KEYDOWN, 'A');
  PostMessage(&other, WM_USER);
  PostMessage(&game, WM_KEYUP, 'A');
  Message m;
  ASSERT_TRUE(PeekMessage(m, &other, 0, 0, false));
  EXPECT_EQ(m.id, WM_USER);
  ASSERT_TRUE(PeekMessage(m, nullptr, WM_KEYUP, WM_KEYUP, true));
  EXPECT_EQ(m.id, WM_KEYUP);
  RemoveMessages(nullptr, WM_KEYFIRST, WM_KEYLAST);
  ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, true));
  EXPECT_EQ(m.id, WM_USER);
  EXPECT_FALSE(PeekMessage(m, nullptr, 0, 0, true));
  EXPECT_GT(backend.polls, 0);  // every peek gathers input first
}

TEST_F(WindowTest, CloseRequestAsksTheRootAndEndsTheProgram) {
  detail::InputCloseRequest();
  EXPECT_FALSE(PumpMessages());
  EXPECT_EQ(Names(WM_CLOSE), std::vector<std::string>{"root"});
  EXPECT_EQ(RootWindow(), nullptr);
  EXPECT_FALSE(game.IsCreated());
}

TEST_F(WindowTest, CursorShapeComesFromTheWindowUnderThePointer) {
  Recorder list("list");
  ASSERT_TRUE(list.Create(&game, {100, 100, 200, 200}, WS_CHILD | WS_VISIBLE));
  list.SetCursor(Cursor::Cursor8);
  game.SetCursor(Cursor::Hidden);
  EXPECT_EQ(CursorShapeAt({150, 150}), Cursor::Cursor8);
  EXPECT_EQ(CursorShapeAt({10, 10}), Cursor::Hidden);
  game.SetCapture();
  EXPECT_EQ(CursorShapeAt({150, 150}), Cursor::Hidden);
}

TEST_F(WindowTest, ButtonSendsItsCommandWhenReleasedInside) {
  Button button;
  ASSERT_TRUE(button.CreateButton(&game, {190, 182, 230, 202}, "<<", 2));
  PumpMessages();
  auto click = [&](int downX, int upX) {
    detail::InputMouseButton(0, true, downX, 190);
    detail::InputMouseButton(0, false, upX, 190);
    PumpMessages();
  };
  click(200, 210);
  ASSERT_EQ(Names(WM_COMMAND).size(), 1u);
  EXPECT_EQ(Last(WM_COMMAND)->wparam & 0xFFFF, 2u);
  EXPECT_EQ(CaptureWindow(), nullptr);
  click(200, 300);  // released outside: no command
  EXPECT_EQ(Names(WM_COMMAND).size(), 1u);
  button.Enable(false);
  click(200, 210);
  EXPECT_EQ(Names(WM_COMMAND).size(), 1u);
  button.Enable(true);
  click(200, 210);
  EXPECT_EQ(Names(WM_COMMAND).size(), 2u);
  // The face is drawn: light top-left edge, dark bottom-right edge.
  EXPECT_EQ(button.GetCanvas().At(0, 0), RgbPixel(GetSysColor(SysColor::ButtonHighlight)));
  EXPECT_EQ(button.GetCanvas().At(39, 19), RgbPixel(GetSysColor(SysColor::WindowFrame)));
}
