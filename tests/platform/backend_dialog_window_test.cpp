// The file dialog in a real SDL window (run under Xvfb): keys, typed text and
// clicks given to the desktop window come back as the chosen path.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Display.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/backends/FileDialogPanel.h"
#include "tests/window/DisplayGiven.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Drives the modal file dialog through a real SDL window by pushing made-up desktop events. The
// fixture makes a temporary folder, starts the SDL back end and creates the root window. Each test
// queues its events before calling FileDialog, because that call returns only once the dialog has
// ended; the queued events must therefore lead all the way to a result. The last test sends the
// same kinds of events to an ordinary child window instead.
class Root : public Window {};

class SdlDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    KIVORA_SKIP_WITHOUT_DISPLAY();
    char pattern[] = "/tmp/kv-dialog-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    fs::create_directories(folder_ + "/saves");
    std::ofstream(folder_ + "/old.sav") << "x";
    Options options;
    options.backend = BackendKind::Sdl;
    // At scale 1 a point from the panel's layout can be used as a window coordinate in Click.
    options.scale = 1;
    options.forceWindow = true;
    options.windowTitle = "Kivora dialog test";
    std::string error;
    ASSERT_TRUE(Initialize(options, &error)) << error;
    started_ = true;
    ASSERT_TRUE(
        root_.Create(nullptr, {0, 0, kDisplayWidth, kDisplayHeight}, WS_PICTURE | WS_VISIBLE));
    // Let the window appear.
    const uint32_t end = Ticks() + 150;
    // The signed difference survives a wrap of the tick counter: end 5 against a clock of
    // 0xFFFFFFF0 gives 21, still ahead.
    while (static_cast<int32_t>(end - Ticks()) > 0) {
      PumpMessages();
      IdleUntil(std::min(end, Ticks() + 10));
    }
    SDL_Window* w = SDL_GetKeyboardFocus() ? SDL_GetKeyboardFocus() : SDL_GetMouseFocus();
    // With no focus reported, 1 is used, the id SDL gives its first window.
    windowId_ = w ? SDL_GetWindowID(w) : 1;
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped early, so only a platform that did start is shut down.
    if (started_) {
      if (root_.IsCreated()) root_.Destroy();
      Shutdown();
    }
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  void Key(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId_;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId_;
    // The event was zeroed, so copying at most size - 1 bytes leaves a terminator; longer text is
    // cut.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  void Click(Point p, int clicks = 1) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event m{};
      m.type = type;
      m.button.windowID = windowId_;
      m.button.button = SDL_BUTTON_LEFT;
      m.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      // The click count is set by hand, as pushed events bypass SDL's own counting.
      m.button.clicks = static_cast<Uint8>(clicks);
      m.button.x = p.x;
      m.button.y = p.y;
      SDL_PushEvent(&m);
    }
  }
  FileDialogRequest Request(bool save, bool folder) {
    FileDialogRequest r;
    r.save = save;
    r.folder = folder;
    r.initialFolder = folder_;
    r.pattern = "*.sav";
    return r;
  }

  bool started_ = false;
  std::string folder_;
  Root root_;
  Uint32 windowId_ = 1;
};

TEST_F(SdlDialog, KeysTypedTextAndClicksChooseThePath) {
  // Save: a typed name (with a Japanese character) gets the extension.
  Text("game");
  Text("\xef\xbc\x91");  // １
  Key(SDL_SCANCODE_RETURN, SDLK_RETURN);
  EXPECT_EQ(FileDialog(&root_, Request(true, false)), folder_ + "/game\xef\xbc\x91.sav");

  // Save over an existing file: asked, and No returns to the dialog.
  Text("old");
  Key(SDL_SCANCODE_RETURN, SDLK_RETURN);
  // N answers the replace question and Escape then cancels the dialog. Had N been taken as
  // consent, the path would come back instead of nullopt.
  Key(SDL_SCANCODE_N, SDLK_n);
  Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  EXPECT_EQ(FileDialog(&root_, Request(true, false)), std::nullopt);

  // Folder: into saves, then Tab to OK.
  Key(SDL_SCANCODE_DOWN, SDLK_DOWN);
  // Return on a folder row enters it and does not choose it, hence the second Return on OK.
  Key(SDL_SCANCODE_RETURN, SDLK_RETURN);
  Key(SDL_SCANCODE_TAB, SDLK_TAB);
  Key(SDL_SCANCODE_RETURN, SDLK_RETURN);
  EXPECT_EQ(FileDialog(&root_, Request(false, true)), folder_ + "/saves");

  // Open: a double click on old.sav (row 2 after .. and saves/).
  const detail::FileDialogPanel layout(Request(false, false));
  // This panel is never shown; it is built from the same request just to learn where the list
  // lies.
  const Rect list = layout.GetLayout().list;
  // Row 2 is aimed at its middle: 2 + 2 * 18 + 9 = 47 pixels below the top of the list.
  Click({list.left + 40, list.top + 2 + 2 * 18 + 9}, 1);
  Click({list.left + 40, list.top + 2 + 2 * 18 + 9}, 2);
  EXPECT_EQ(FileDialog(&root_, Request(false, false)), folder_ + "/old.sav");

  // Closing the window cancels the dialog and still asks the program to close.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(FileDialog(&root_, Request(false, false)), std::nullopt);
  Message m;
  bool closeAsked = false;
  // The close request is still queued after the dialog returns, so the queue is drained to find
  // it.
  while (PeekMessage(m, nullptr, 0, 0, true))
    if (m.id == WM_CLOSE) closeAsked = true;
  EXPECT_TRUE(closeAsked);
}

TEST_F(SdlDialog, TypedTextReachesTheGameAsCharactersBesideItsKeys) {
  class Box : public Window {
   public:
    std::vector<uint32_t> got;
    intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
      if (msg == WM_CHAR || msg == WM_KEYDOWN)
        got.push_back(msg == WM_CHAR ? 0x10000000u | wparam : wparam);
      return DefWindowProc(msg, wparam, lparam);
    }
  } box;
  ASSERT_TRUE(box.Create(&root_, {0, 0, 100, 30}, WS_CHILD | WS_VISIBLE));
  box.SetFocus();
  Key(SDL_SCANCODE_A, SDLK_a);
  Text("a\xe3\x81\xaf");  // aは
  const uint32_t end = Ticks() + 100;
  while (static_cast<int32_t>(end - Ticks()) > 0) {
    PumpMessages();
    IdleUntil(std::min(end, Ticks() + 10));
  }
  EXPECT_EQ(box.got, (std::vector<uint32_t>{'A', 0x10000000u | 'a', 0x10000000u | 0x306F}));
  box.Destroy();
}

}  // namespace
}  // namespace platform
