// The SDL back end in a real window (run under Xvfb): what the window shows
// is what the display composes, text included; desktop events arrive as the
// game's messages in display coordinates.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Display.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/backends/MessageBoxPanel.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "tests/platform/sdl_window_fixture.h"

namespace platform {
namespace {

// Records the messages it receives.
class Recorder : public Window {
 public:
  std::vector<Message> got;
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
    if (msg != WM_PAINT && msg != WM_TIMER) got.push_back({this, msg, wparam, lparam, 0});
    return DefWindowProc(msg, wparam, lparam);
  }
};

class SdlWindow : public SdlWindowTest<Recorder> {
 protected:
  void TearDown() override {
    if (started_ && child_.IsCreated()) child_.Destroy();
    SdlWindowTest<Recorder>::TearDown();
  }

  std::vector<Message> Drain() {
    std::vector<Message> out;
    Message m;
    // Input is gathered at most once per millisecond: let one pass since
    // the events were pushed.
    SDL_Delay(2);
    while (PeekMessage(m, nullptr, 0, 0, true)) {
      if (m.id == WM_PAINT) {
        DispatchMessage(m);
        continue;
      }
      if (m.id != WM_TIMER) out.push_back(m);
    }
    return out;
  }

  Recorder child_;
};

TEST_F(SdlWindow, ShowsTheComposedDisplayWithJapaneseText) {
  PaletteEntry entries[2] = {{0, 0, 0, 0}, {0, 0, 160, 0}};
  GetDisplay().SetPalette(0, 2, entries);
  GetDisplay().Primary().Fill({0, 0, kDisplayWidth, kDisplayHeight}, 1);
  GetDisplay().MarkAllDirty();

  ASSERT_TRUE(child_.Create(&root_, {100, 100, 420, 180}, WS_CHILD | WS_VISIBLE));
  Canvas& canvas = child_.GetCanvas();
  canvas.FillRgb(canvas.Bounds(), {255, 255, 255});
  std::shared_ptr<Font> font = Font::Create({-16, 700, ""});
  Rect textRect{8, 8, canvas.Width() - 8, canvas.Height() - 8};
  // "はじめから" in CP932.
  const char* text = "\x82\xcd\x82\xb6\x82\xdf\x82\xa9\x82\xe7";
  DrawText(canvas, *font, text, textRect, DT_LEFT | DT_SINGLELINE, {0, 0, 0});
  child_.CanvasChanged();
  Pump(200);

  std::vector<uint32_t> window;
  int w = 0, h = 0;
  ASSERT_TRUE(detail::ReadSdlWindowPixels(window, w, h));
  ASSERT_EQ(w, kDisplayWidth);
  ASSERT_EQ(h, kDisplayHeight);
  std::vector<uint32_t> composed;
  GetDisplay().Compose(composed);
  ASSERT_EQ(window.size(), composed.size());
  size_t differing = 0;
  for (size_t i = 0; i < window.size(); ++i) differing += (window[i] != (composed[i] & 0xFFFFFF));
  EXPECT_EQ(differing, 0u) << "the window shows exactly the composed display at scale 1";

  // The picture around the window, the white client, and dark text pixels
  // inside the text's box only.
  EXPECT_EQ(window[50 * w + 50], 0x0000A0u);
  EXPECT_EQ(window[175 * w + 400], 0xFFFFFFu);
  int dark = 0, darkOutside = 0;
  for (int y = 100; y < 180; ++y)
    for (int x = 100; x < 420; ++x) {
      const uint32_t p = window[y * w + x];
      const bool isDark = ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
      const bool inText = x >= 108 && x < 108 + 5 * 20 && y >= 108 && y < 108 + 24;
      if (isDark && inText) ++dark;
      if (isDark && !inText) ++darkOutside;
    }
  EXPECT_GT(dark, 60) << "five glyphs leave ink";
  EXPECT_EQ(darkOutside, 0);
}

TEST_F(SdlWindow, DesktopEventsBecomeMessagesInDisplayCoordinates) {
  ASSERT_TRUE(child_.Create(&root_, {0, 0, kDisplayWidth, kDisplayHeight}, WS_CHILD | WS_VISIBLE));
  child_.SetFocus();
  Pump(100);
  Drain();
  child_.got.clear();
  root_.got.clear();

  SDL_Window* sdlWindow = SDL_GetKeyboardFocus();
  if (sdlWindow == nullptr) sdlWindow = SDL_GetMouseFocus();
  const Uint32 windowId = sdlWindow ? SDL_GetWindowID(sdlWindow) : 1;

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = windowId;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_SCANCODE_KP_4;
  e.key.keysym.sym = SDLK_LEFT;  // NumLock off
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
  // Ctrl+Pause is Break, and its release stays Break after Ctrl is let go.
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_SCANCODE_PAUSE;
  e.key.keysym.sym = SDLK_PAUSE;
  e.key.keysym.mod = KMOD_LCTRL;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  e.key.keysym.mod = KMOD_NONE;
  SDL_PushEvent(&e);

  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.windowID = windowId;
  m.button.button = SDL_BUTTON_LEFT;
  m.button.state = SDL_PRESSED;
  m.button.clicks = 2;
  m.button.x = 300;
  m.button.y = 200;
  SDL_PushEvent(&m);

  // Restored from the task bar: the frame is asked, as before opening an icon.
  for (Uint8 event : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}) {
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.windowID = windowId;
    w.window.event = event;
    SDL_PushEvent(&w);
  }

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);

  for (const Message& msg : Drain()) DispatchMessage(msg);

  // (The root window, asked to close, closes and takes the child with it.)
  std::vector<uint32_t> ids;
  for (const Message& msg : child_.got)
    if (msg.id != WM_DESTROY) ids.push_back(msg.id);
  ASSERT_EQ(ids,
            (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_KEYUP, WM_LBUTTONDBLCLK}));
  EXPECT_EQ(child_.got[0].wparam, static_cast<uintptr_t>(VK_NUMPAD4));
  EXPECT_EQ(child_.got[1].wparam, static_cast<uintptr_t>(VK_NUMPAD4));
  EXPECT_EQ(child_.got[2].wparam, static_cast<uintptr_t>(VK_CANCEL));
  EXPECT_EQ(child_.got[3].wparam, static_cast<uintptr_t>(VK_CANCEL));
  EXPECT_FALSE(IsKeyDown(VK_CANCEL));
  EXPECT_EQ(LParamX(child_.got[4].lparam), 300);
  EXPECT_EQ(LParamY(child_.got[4].lparam), 200);
  EXPECT_EQ(CursorPos(), (Point{300, 200}));
  std::vector<uint32_t> rootIds;
  for (const Message& msg : root_.got)
    if (msg.id == WM_QUERYOPEN || msg.id == WM_CLOSE) rootIds.push_back(msg.id);
  // Closing the desktop window asks the root window.
  EXPECT_EQ(rootIds, (std::vector<uint32_t>{WM_QUERYOPEN, WM_CLOSE}));
}

TEST_F(SdlWindow, MessageBoxesAnswerKeysMnemonicsAndClicks) {
  Pump(100);
  Drain();
  const Uint32 windowId =
      SDL_GetWindowID(SDL_GetKeyboardFocus() ? SDL_GetKeyboardFocus() : SDL_GetMouseFocus());
  auto key = [&](SDL_Scancode sc, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.repeat = 0;
    SDL_PushEvent(&e);
  };
  // "ゲームを終了しますか" in CP932.
  const char* question =
      "\x83\x51\x81\x5b\x83\x80\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9";

  // A held Enter repeating into the box is no answer; Right then Enter is No.
  key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
  key(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  key(SDL_SCANCODE_RETURN, SDLK_RETURN);
  EXPECT_EQ(MessageBox(nullptr, question, "Kivora", MB_YESNO | MB_ICONQUESTION), IDNO);

  key(SDL_SCANCODE_N, SDLK_n);
  EXPECT_EQ(MessageBox(nullptr, question, "Kivora", MB_YESNO), IDNO) << "the N mnemonic";
  key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  EXPECT_EQ(MessageBox(nullptr, "x", "Kivora", MB_RETRYCANCEL), IDCANCEL);
  key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  EXPECT_EQ(MessageBox(nullptr, "x", "Kivora", MB_OK), IDOK);

  // A click on Yes: pressed and released over the button.
  const detail::MessageBoxPanel panel = detail::LayoutMessageBox(question, "Kivora", MB_YESNO);
  const Rect yes = panel.buttons[0].rect;
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event m{};
    m.type = type;
    m.button.windowID = windowId;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    m.button.clicks = 1;
    m.button.x = yes.left + 5;
    m.button.y = yes.top + 5;
    SDL_PushEvent(&m);
  }
  key(SDL_SCANCODE_RIGHT, SDLK_RIGHT);  // after the click: left for the game
  EXPECT_EQ(MessageBox(nullptr, question, "Kivora", MB_YESNO), IDYES);
  ASSERT_GE(MessageBoxLog().size(), 5u);
  EXPECT_EQ(MessageBoxLog().back().caption, "Kivora");
}

// Xvfb has no window manager to make a window full-screen, and its GL
// drawable keeps the old size; SDL's software renderer draws into a surface
// of the size SDL gives the window, which is what this test reads back.
class SdlFullScreen : public SdlWindow {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SdlWindow::SetUp();
  }
  void TearDown() override {
    SdlWindow::TearDown();
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }
};

TEST_F(SdlFullScreen, LetterboxesThePictureAndMapsThePointerBack) {
  PaletteEntry entries[2] = {{0, 0, 0, 0}, {255, 255, 0, 0}};
  GetDisplay().SetPalette(0, 2, entries);
  GetDisplay().Primary().Fill({0, 0, kDisplayWidth, kDisplayHeight}, 1);
  GetDisplay().MarkAllDirty();
  ASSERT_TRUE(child_.Create(&root_, {0, 0, kDisplayWidth, kDisplayHeight},
                            WS_PICTURE | WS_CHILD | WS_VISIBLE));
  SetFullscreen(true);
  Pump(300);

  std::vector<uint32_t> window;
  int w = 0, h = 0;
  ASSERT_TRUE(detail::ReadSdlWindowPixels(window, w, h));
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  if (w != mode.w || h != mode.h) GTEST_SKIP() << "the desktop gave the window " << w << "x" << h;
  // The 4:3 picture as large as fits, centred; black bars elsewhere.
  const int pw = std::min(w, h * 4 / 3), ph = pw * 3 / 4;
  const int px = (w - pw) / 2, py = (h - ph) / 2;
  EXPECT_EQ(window[(py + ph / 2) * w + px + pw / 2], 0xFFFF00u);
  EXPECT_EQ(window[(py + 1) * w + px + 1], 0xFFFF00u);
  if (py > 0) {
    EXPECT_EQ(window[(py - 1) * w + w / 2], 0u) << "bar above";
  }
  if (px > 0) {
    EXPECT_EQ(window[(h / 2) * w + px - 1], 0u) << "bar at the left";
  }

  Drain();
  child_.got.clear();
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.windowID =
      SDL_GetWindowID(SDL_GetMouseFocus() ? SDL_GetMouseFocus() : SDL_GetKeyboardFocus());
  m.motion.x = px + pw / 2;
  m.motion.y = py + ph / 4;
  SDL_PushEvent(&m);
  Drain();
  EXPECT_EQ(CursorPos(), (Point{320, 120}));

  SetFullscreen(false);
  Pump(300);
  ASSERT_TRUE(detail::ReadSdlWindowPixels(window, w, h));
  EXPECT_EQ(w, kDisplayWidth) << "back to the window at scale 1";
  EXPECT_EQ(h, kDisplayHeight);
}

}  // namespace
}  // namespace platform
