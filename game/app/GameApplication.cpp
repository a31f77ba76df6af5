#include "game/app/GameApplication.h"

#include "game/app/GameFrame.h"
#include "platform/System.h"

namespace app {

GameApplication::GameApplication(std::string gameFolder) : gameFolder_(std::move(gameFolder)) {}

int GameApplication::Run() {
  GameFrame frame(gameFolder_);
  if (!frame.Setup()) {
    platform::Log("kivora: the program window could not be created");
    return 1;
  }
  // The outer loop: everything of the game happens inside the game window's
  // first paint, which this loop dispatches like any other message.
  platform::Message message;
  while (!frame.Closed()) {
    if (platform::PeekMessage(message, nullptr, 0, 0, true)) {
      if (message.id == platform::WM_QUIT) break;
      platform::DispatchMessage(message);
    } else {
      platform::WaitMessage();
    }
  }
  return 0;
}

}  // namespace app
