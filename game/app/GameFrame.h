// The top-level frame: owns the one live GameWindow, closes when the game
// reports exit code 0 and rebuilds the game window in the other screen mode
// for exit code 1.
#pragma once

#include <memory>
#include <string>

#include "platform/Window.h"

namespace app {

class GameWindow;

class GameFrame : public platform::Window {
 public:
  explicit GameFrame(std::string gameFolder);
  ~GameFrame() override;

  // Creates the frame and its game window (full-screen flag set, no start file).
  bool Setup();
  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override;

  bool Closed() const { return closed_; }
  bool FullScreen() const { return fullScreen_; }
  GameWindow* CurrentGameWindow() const { return gameWindow_.get(); }

  // The save that carries a game over a screen-mode switch: "_rpgtmp" in the
  // user's private temporary folder, never a fixed name in the shared one
  // (native path; empty when there is no private folder).
  static std::string ModeSwitchSavePath();

 protected:
  bool OnClose() override;

 private:
  void CreateGameWindow(const std::string& startFile);
  void SwitchScreenMode();

  std::string gameFolder_;
  bool fullScreen_ = true;
  bool closed_ = false;
  std::unique_ptr<GameWindow> gameWindow_;
};

}  // namespace app
