#include "game/app/GameFrame.h"

#include "game/app/GameWindow.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace app {

namespace {
constexpr uint32_t kFrameStyle = platform::WS_PICTURE | platform::WS_CAPTION |
                                 platform::WS_SYSMENU | platform::WS_MINIMIZEBOX |
                                 platform::WS_CLIPCHILDREN | platform::WS_VISIBLE;

// Found once: the first switch makes the private folder; ending without one
// makes nothing.
const std::string& ModeSwitchPath(bool make) {
  static std::string path;
  if (path.empty() && make) path = platform::PrivateTempPath("_rpgtmp", ".sav");
  return path;
}

}  // namespace

GameFrame::GameFrame(std::string gameFolder) : gameFolder_(std::move(gameFolder)) {}

GameFrame::~GameFrame() {
  gameWindow_.reset();
  Destroy();
  // The carried-over game outlives a mode switch, but not the program.
  if (const std::string& path = ModeSwitchPath(false); !path.empty()) platform::RemoveFile(path);
}

std::string GameFrame::ModeSwitchSavePath() { return ModeSwitchPath(true); }

bool GameFrame::Setup() {
  if (!Create(nullptr, {0, 0, platform::kDisplayWidth, platform::kDisplayHeight}, kFrameStyle,
              "Kivora")) {
    return false;
  }
  // The game starts full-screen unless the player asked for a window.
  fullScreen_ = !platform::CurrentOptions().forceWindow;
  CreateGameWindow("");
  return true;
}

void GameFrame::CreateGameWindow(const std::string& startFile) {
  platform::SetFullscreen(fullScreen_);
  gameWindow_ = std::make_unique<GameWindow>(this, gameFolder_, startFile, fullScreen_);
  gameWindow_->SetupWindow();
}

void GameFrame::SwitchScreenMode() {
  gameWindow_.reset();
  fullScreen_ = !fullScreen_;
  CreateGameWindow(ModeSwitchSavePath());
}

bool GameFrame::OnClose() {
  // The game window decides: it only raises the quit request, and the frame
  // closes once the game has ended and reported its exit code.
  if (gameWindow_) return gameWindow_->CanClose();
  return true;
}

intptr_t GameFrame::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  switch (msg) {
    case kMsgGameEnded:
      if (wparam == 0) {
        gameWindow_.reset();
        closed_ = true;
        platform::PostQuitMessage(0);
      } else {
        SwitchScreenMode();
      }
      return 0;
    case platform::WM_QUERYOPEN:
    case platform::WM_QUERYNEWPALETTE: {
      intptr_t r = DefWindowProc(msg, wparam, lparam);
      if (gameWindow_) platform::PostMessage(gameWindow_.get(), platform::WM_USER + 4, 999, 0);
      return r;
    }
    case platform::WM_CLOSE:
      if (OnClose()) {
        gameWindow_.reset();
        closed_ = true;
        platform::PostQuitMessage(0);
      }
      return 0;
    default:
      return DefWindowProc(msg, wparam, lparam);
  }
}

}  // namespace app
