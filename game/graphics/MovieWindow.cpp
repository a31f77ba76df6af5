#include "game/graphics/MovieWindow.h"

#include <algorithm>
#include <sstream>

#include "platform/Dialogs.h"
#include "platform/Media.h"
#include "platform/Messages.h"

namespace graphics {

using platform::Rect;

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kEdge = 24;

}  // namespace

Rect MoviePlacement(int w, int h, uint32_t flags, int parentHeight) {
  int x = 0, y = 0, width = w, height = h;
  if (flags & kMovieScaled) {
    if (h < w) {
      width = kScreenWidth;
      height = h * kScreenWidth / w;
      y = (kScreenHeight - height) / 2;
    } else {
      height = kScreenHeight;
      width = w * kScreenHeight / h;
      x = (kScreenWidth - width) / 2;
    }
    // The height is kept below the screen's; a movie scaled to the full
    // width stays 640 wide (4:3 gives 640 x 479).
    width = std::min(width, kScreenWidth);
    height = std::min(height, kScreenHeight - 1);
  } else {
    const int p = static_cast<int>((flags >> 4) & 0x0F);
    switch (p % 3) {
      case 0:
        x = kEdge;
        break;
      case 1:
        x = (kScreenWidth - w) / 2;
        break;
      default:
        x = std::max(kScreenWidth - kEdge - w, 0);
        break;
    }
    switch (p / 3) {
      case 0:
        y = kEdge;
        break;
      case 1:
        y = (parentHeight - h) / 2;
        break;
      default:
        y = std::max(parentHeight - h - kEdge, 0);
        break;
    }
  }
  return Rect::FromSize(x, y, width, height);
}

MovieWindow::MovieWindow(platform::Window& gameWindow, std::string path, uint32_t flags,
                         std::string caption)
    : gameWindow_(gameWindow),
      path_(std::move(path)),
      flags_(flags),
      caption_(std::move(caption)) {}

MovieWindow::~MovieWindow() {
  if (device_ != 0) {
    Send(std::string("stop ") + kMovieAlias);
    Send(std::string("close ") + kMovieAlias);
    device_ = 0;
  }
  Destroy();
}

bool MovieWindow::Start() {
  if (!Create(&gameWindow_, Rect::FromSize(100, 100, 360, 270),
              platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_CLIPSIBLINGS))
    return false;
  SetUp();
  return true;
}

uint32_t MovieWindow::Send(const std::string& command, std::string* answer) {
  return platform::MciSendString(command, answer, &gameWindow_);
}

void MovieWindow::ShowDeviceError(const char* what, uint32_t error) {
  platform::MessageBox(this, std::string(what) + " (MCI error " + std::to_string(error) + ")",
                       caption_, platform::MB_OK);
}

void MovieWindow::SetUp() {
  parentHeight_ = gameWindow_.ClientRect().Height();
  // The pictures are composed in true colour, so the character sheet's
  // palette the window would realise for them changes nothing here.

  // Safe form: a movie path holding a quote is not opened.
  // The path goes into a command string between quotes: a name holding a
  // quote could add words of its own to the command, so it is not opened.
  const std::string alias = kMovieAlias;
  uint32_t error = platform::MCIERR_INVALID_FILE;
  if (path_.find('"') == std::string::npos) {
    error = Send("open \"" + path_ + "\" type avivideo alias " + alias +
                 " style child+visible parent " + platform::MciWindowHandle(this));
  }
  if (error != 0) {
    platform::MessageBox(this, "avi open", caption_, platform::MB_OK);
    return;
  }
  device_ = platform::MciGetDeviceID(alias);
  Send("break " + alias + " on 27");

  int w = 0, h = 0;
  std::string source;
  if (Send("where " + alias + " source", &source) == 0) {
    std::istringstream in(source);
    int left = 0, top = 0;
    in >> left >> top >> w >> h;
  }
  if (w <= 0 || h <= 0) {
    w = 360;
    h = 270;
  }
  const Rect placed = MoviePlacement(w, h, flags_, parentHeight_);
  Move(placed);

  if (const uint32_t e = Send("window " + alias + " state show"); e != 0)
    ShowDeviceError("window state", e);
  if (const uint32_t e =
          Send("put " + alias + " destination at 0 0 " + std::to_string(placed.Width()) + " " +
               std::to_string(placed.Height()));
      e != 0)
    ShowDeviceError("put destination", e);
  if (!(flags_ & kMovieOnBlack)) Send("realize " + alias + " background wait");
  if (Send("play " + alias + " notify") != 0) {
    Send("close " + alias);
    device_ = 0;
  }
}

intptr_t MovieWindow::WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  // A click on the movie does nothing (and goes nowhere else).
  if (msg == platform::WM_LBUTTONDOWN || msg == platform::WM_LBUTTONUP ||
      msg == platform::WM_LBUTTONDBLCLK)
    return 0;
  return DefWindowProc(msg, wparam, lparam);
}

}  // namespace graphics
